-- Runs inside ardour7-lua: builds a session with the LV2 plug-in on a track, sets its five
-- controls, exports a few seconds, saves, reloads and reads the controls back. Prints one line per
-- fact for the test driver to check; any failure ends the script with an "error:" line.
--
-- Arguments: session folder, export folder, plug-in URI, export preset UUID, seconds, then the
-- five control values to set, in natural units.

local sessionFolder, exportFolder, pluginUri, presetId, seconds = arg[1], arg[2], arg[3], arg[4],
    tonumber(arg[5])
local wanted = {}
for i = 1, 5 do wanted[i] = tonumber(arg[5 + i]) end

local function report(...)
  print(...)
  io.stdout:flush()
end

local function fail(message)
  report("error: " .. message)
  os.exit(1)
end

local sessionName = "tockwhirl3-lv2-roundtrip"
local rate = 48000

-- Lua must let go of every route and processor before a session closes.
local function buildRenderAndSave()
  if not create_session(sessionFolder, sessionName, rate) then fail("cannot create a session") end
  local tracks = Session:new_audio_track(1, 2, nil, 1, "Click", ARDOUR.PresentationInfo.max_order,
    ARDOUR.TrackMode.Normal, true, false)
  if tracks:size() ~= 1 then fail("cannot create a track") end
  local track = tracks:front()
  for info in ARDOUR.LuaAPI.list_plugins():iter() do
    if info.unique_id == pluginUri then report("listed", info.name, "|", info.category) end
  end
  local plugin = ARDOUR.LuaAPI.new_plugin(Session, pluginUri, ARDOUR.PluginType.LV2, "")
  if plugin:isnil() then fail("Ardour does not know the plug-in " .. pluginUri) end
  if track:add_processor_by_index(plugin, 0, nil, true) ~= 0 then
    fail("cannot insert the plug-in on the track")
  end
  report("loaded", plugin:display_name())
  -- Control inputs are counted from 0 here, whatever their port index.
  for i = 0, 4 do
    report("default", i, string.format("%.17g", ARDOUR.LuaAPI.get_processor_param(plugin, i, true)))
  end
  for i = 0, 4 do
    if not ARDOUR.LuaAPI.set_processor_param(plugin, i, wanted[i + 1]) then
      fail("cannot set control " .. i)
    end
  end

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
  for i = 0, 4 do
    report("restored", i, string.format("%.17g", ARDOUR.LuaAPI.get_processor_param(plugin, i, true)))
  end
end

AudioEngine:set_backend("None (Dummy)", "", "")
local trackName = buildRenderAndSave()
collectgarbage()
close_session()
readBack(trackName)
collectgarbage()
close_session()
report("done")
