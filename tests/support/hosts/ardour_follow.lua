-- Runs inside ardour7-lua: a session at a tempo and meter of its own, the plug-in on a track with
-- Follow host on. Exports the range from the session start twice, once at the first set of
-- parameter values ("grid") and once at the second ("accents"), then saves, reloads and reads the
-- parameters back. Prints one line per fact: the session's tempo and meter as Ardour holds them,
-- what it set, what it exported and what it restored. Any failure ends with an "error:" line.
--
-- Arguments: session folder, session name, export folder, plug-in type (a name of
-- ARDOUR.PluginType), plug-in ID, export preset UUID, sample rate, seconds, tempo (quarter notes
-- per minute), meter numerator, meter denominator, the number N of parameter values, then the N
-- values of the first export and the N values of the second, as Ardour sets them, in the order
-- Ardour counts the parameters.

local sessionFolder, sessionName, exportFolder, pluginTypeName, pluginId, presetId =
  arg[1], arg[2], arg[3], arg[4], arg[5], arg[6]
local rate, seconds, tempo = tonumber(arg[7]), tonumber(arg[8]), tonumber(arg[9])
local numerator, denominator, count = tonumber(arg[10]), tonumber(arg[11]), tonumber(arg[12])
local gridValues, accentValues = {}, {}
for i = 1, count do
  gridValues[i] = tonumber(arg[12 + i])
  accentValues[i] = tonumber(arg[12 + count + i])
end

local function report(...)
  print(...)
  io.stdout:flush()
end

local function fail(message)
  report("error: " .. message)
  os.exit(1)
end

local pluginType = ARDOUR.PluginType[pluginTypeName]
if pluginType == nil then fail("Ardour has no plug-in type " .. pluginTypeName) end

local function setParameters(plugin, values, fact)
  for i = 0, count - 1 do
    if not ARDOUR.LuaAPI.set_processor_param(plugin, i, values[i + 1]) then
      fail("cannot set parameter " .. i)
    end
    report(fact, i, string.format("%.17g", ARDOUR.LuaAPI.get_processor_param(plugin, i, true)))
  end
end

local function export(name)
  local e = Session:simple_export()
  e:set_range(0, math.floor(seconds * rate))
  e:set_folder(exportFolder)
  e:set_name(name)
  if not e:set_preset(presetId) then fail("Ardour does not know the export preset") end
  if not e:run_export() then fail("the export " .. name .. " failed") end
  report("exported", name)
end

-- Lua must let go of every route and processor before a session closes.
local function buildExportAndSave()
  if not create_session(sessionFolder, sessionName, rate) then fail("cannot create a session") end
  local map = Temporal.TempoMap.write_copy()
  map:set_tempo(Temporal.Tempo(tempo, tempo, 4), Temporal.timepos_t(0))
  map:set_meter(Temporal.Meter(numerator, denominator), Temporal.timepos_t(0))
  Temporal.TempoMap.update(map)
  local held = Temporal.TempoMap.read()
  local at = Temporal.timepos_t(0)
  report("tempo", string.format("%.17g", held:tempo_at(at):note_types_per_minute()),
    held:tempo_at(at):note_type())
  report("meter", held:meter_at(at):divisions_per_bar(), held:meter_at(at):note_value())

  local tracks = Session:new_audio_track(1, 2, nil, 1, "Click", ARDOUR.PresentationInfo.max_order,
    ARDOUR.TrackMode.Normal, true, false)
  if tracks:size() ~= 1 then fail("cannot create a track") end
  local track = tracks:front()
  local plugin = ARDOUR.LuaAPI.new_plugin(Session, pluginId, pluginType, "")
  if plugin:isnil() then fail("Ardour does not know the plug-in " .. pluginId) end
  if track:add_processor_by_index(plugin, 0, nil, true) ~= 0 then
    fail("cannot insert the plug-in on the track")
  end
  report("loaded", plugin:display_name())
  setParameters(plugin, gridValues, "set")
  export("grid")
  setParameters(plugin, accentValues, "set")
  export("accents")
  Session:save_state("", false, false, false, false, false)
  report("saved")
  return track:name()
end

local function readBack(trackName)
  if not load_session(sessionFolder, sessionName) then fail("cannot load the saved session") end
  local route = Session:route_by_name(trackName)
  if route:isnil() then fail("the reloaded session has no track " .. trackName) end
  local plugin = route:nth_plugin(0)
  if plugin:isnil() then fail("the reloaded track has no plug-in") end
  for i = 0, count - 1 do
    report("restored", i, string.format("%.17g", ARDOUR.LuaAPI.get_processor_param(plugin, i, true)))
  end
end

AudioEngine:set_backend("None (Dummy)", "", "")
local trackName = buildExportAndSave()
collectgarbage()
close_session()
readBack(trackName)
collectgarbage()
close_session()
report("done")
