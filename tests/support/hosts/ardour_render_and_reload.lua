-- Runs inside ardour7-lua: builds a session with the plug-in on a track, sets its parameters,
-- exports a few seconds, saves, reloads and reads the parameters back. Prints one line per fact
-- (how Ardour lists the plug-in, describes and starts its parameters, what it set and what it
-- restored), the same for every plug-in format; each format's test checks the facts that matter
-- to it. Any failure ends the script with an "error:" line.
--
-- Arguments: session folder, session name, export folder, plug-in type (a name of
-- ARDOUR.PluginType: LXVST, LV2, VST3), plug-in ID, export preset UUID, sample rate, seconds,
-- then one value per parameter, as Ardour sets it (normalised for VST 2, plain for VST 3,
-- natural units for LV2), in the order Ardour counts the parameters.

local sessionFolder, sessionName, exportFolder, pluginTypeName, pluginId, presetId =
  arg[1], arg[2], arg[3], arg[4], arg[5], arg[6]
local rate, seconds = tonumber(arg[7]), tonumber(arg[8])
local wanted = {}
for i = 9, #arg do wanted[#wanted + 1] = tonumber(arg[i]) end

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

-- Parameters are counted from 0 here, whatever their port index or ID in the plug-in.
local function reportParameters(fact, plugin)
  for i = 0, #wanted - 1 do
    report(fact, i, string.format("%.17g", ARDOUR.LuaAPI.get_processor_param(plugin, i, true)))
  end
end

local function describe(plugin)
  local insert = plugin:to_insert()
  for i = 0, #wanted - 1 do
    local _, t = insert:plugin(0):get_parameter_descriptor(i, ARDOUR.ParameterDescriptor())
    local d = t[2]
    report("descriptor", i, d.label, d.lower, d.upper, tostring(d.toggled),
      tostring(d.integer_step), d.rangesteps)
  end
end

-- Lua must let go of every route and processor before a session closes: Ardour cannot tear a
-- session down while a script still holds its objects.
local function buildRenderAndSave()
  if not create_session(sessionFolder, sessionName, rate) then fail("cannot create a session") end
  local tracks = Session:new_audio_track(1, 2, nil, 1, "Click", ARDOUR.PresentationInfo.max_order,
    ARDOUR.TrackMode.Normal, true, false)
  if tracks:size() ~= 1 then fail("cannot create a track") end
  local track = tracks:front()
  for info in ARDOUR.LuaAPI.list_plugins():iter() do
    if info.unique_id == pluginId then report("listed", info.name, "|", info.category) end
  end
  local plugin = ARDOUR.LuaAPI.new_plugin(Session, pluginId, pluginType, "")
  if plugin:isnil() then fail("Ardour does not know the plug-in " .. pluginId) end
  if track:add_processor_by_index(plugin, 0, nil, true) ~= 0 then
    fail("cannot insert the plug-in on the track")
  end
  report("loaded", plugin:display_name())
  describe(plugin)
  reportParameters("default", plugin)
  for i = 0, #wanted - 1 do
    if not ARDOUR.LuaAPI.set_processor_param(plugin, i, wanted[i + 1]) then
      fail("cannot set parameter " .. i)
    end
  end
  reportParameters("set", plugin)

  local export = Session:simple_export()
  export:set_range(0, math.floor(seconds * rate))
  export:set_folder(exportFolder)
  export:set_name("clicks")
  if not export:set_preset(presetId) then fail("Ardour does not know the export preset") end
  if not export:run_export() then fail("the export failed") end
  report("exported")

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
  report("reloaded", plugin:display_name())
  reportParameters("restored", plugin)
end

AudioEngine:set_backend("None (Dummy)", "", "")
local trackName = buildRenderAndSave()
collectgarbage()
close_session()
readBack(trackName)
collectgarbage()
close_session()
report("done")
