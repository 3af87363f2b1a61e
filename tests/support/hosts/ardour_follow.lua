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

local here = debug.getinfo(1, "S").source:match("^@(.*[/\\])") or ""
local ardour = dofile(here .. "ardour_script.lua")
local report, fail = ardour.report, ardour.fail
local pluginType = ardour.pluginType(pluginTypeName)

local function setParameters(plugin, values, fact)
  for i = 0, count - 1 do
    if not ARDOUR.LuaAPI.set_processor_param(plugin, i, values[i + 1]) then
      fail("cannot set parameter " .. i)
    end
    report(fact, i, ardour.parameter(plugin, i))
  end
end

local function export(name)
  if not ardour.export(exportFolder, name, presetId, math.floor(seconds * rate)) then
    fail("the export " .. name .. " failed")
  end
  report("exported", name)
end

local function buildExportAndSave()
  ardour.createSession(sessionFolder, sessionName, rate)
  local map = Temporal.TempoMap.write_copy()
  map:set_tempo(Temporal.Tempo(tempo, tempo, 4), Temporal.timepos_t(0))
  map:set_meter(Temporal.Meter(numerator, denominator), Temporal.timepos_t(0))
  Temporal.TempoMap.update(map)
  local held = Temporal.TempoMap.read()
  local at = Temporal.timepos_t(0)
  report("tempo", string.format("%.17g", held:tempo_at(at):note_types_per_minute()),
    held:tempo_at(at):note_type())
  report("meter", held:meter_at(at):divisions_per_bar(), held:meter_at(at):note_value())

  local track = ardour.newTrack()
  local plugin = ardour.insertPlugin(track, pluginId, pluginType)
  setParameters(plugin, gridValues, "set")
  export("grid")
  setParameters(plugin, accentValues, "set")
  export("accents")
  ardour.save()
  return track:name()
end

local function readBack(trackName)
  local plugin = ardour.reloadedPlugin(sessionFolder, sessionName, trackName)
  for i = 0, count - 1 do report("restored", i, ardour.parameter(plugin, i)) end
end

ardour.run(buildExportAndSave, readBack)
