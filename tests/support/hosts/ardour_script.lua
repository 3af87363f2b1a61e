-- What the ardour7-lua session scripts share: their report lines, a failure that ends the script,
-- a track with the plug-in on it, an export of the range from the session start, the plug-in of
-- the reloaded session, and the run from building a session to reading it back. A script loads it
-- with dofile from its own folder.

local M = {}

function M.report(...)
  print(...)
  io.stdout:flush()
end

function M.fail(message)
  M.report("error: " .. message)
  os.exit(1)
end

function M.pluginType(name)
  local pluginType = ARDOUR.PluginType[name]
  if pluginType == nil then M.fail("Ardour has no plug-in type " .. name) end
  return pluginType
end

-- A parameter as Ardour holds it, counted from 0 whatever its port index or ID in the plug-in.
function M.parameter(plugin, i)
  return string.format("%.17g", ARDOUR.LuaAPI.get_processor_param(plugin, i, true))
end

function M.createSession(folder, name, rate)
  if not create_session(folder, name, rate) then M.fail("cannot create a session") end
end

function M.newTrack()
  local tracks = Session:new_audio_track(1, 2, nil, 1, "Click", ARDOUR.PresentationInfo.max_order,
    ARDOUR.TrackMode.Normal, true, false)
  if tracks:size() ~= 1 then M.fail("cannot create a track") end
  return tracks:front()
end

function M.insertPlugin(track, pluginId, pluginType)
  local plugin = ARDOUR.LuaAPI.new_plugin(Session, pluginId, pluginType, "")
  if plugin:isnil() then M.fail("Ardour does not know the plug-in " .. pluginId) end
  if track:add_processor_by_index(plugin, 0, nil, true) ~= 0 then
    M.fail("cannot insert the plug-in on the track")
  end
  M.report("loaded", plugin:display_name())
  return plugin
end

-- Exports the first `frames` of the session as `name` into `folder`; false where the export fails.
function M.export(folder, name, presetId, frames)
  local e = Session:simple_export()
  e:set_range(0, frames)
  e:set_folder(folder)
  e:set_name(name)
  if not e:set_preset(presetId) then M.fail("Ardour does not know the export preset") end
  return e:run_export()
end

function M.save()
  Session:save_state("", false, false, false, false, false)
  M.report("saved")
end

function M.reloadedPlugin(folder, name, trackName)
  if not load_session(folder, name) then M.fail("cannot load the saved session") end
  local route = Session:route_by_name(trackName)
  if route:isnil() then M.fail("the reloaded session has no track " .. trackName) end
  local plugin = route:nth_plugin(0)
  if plugin:isnil() then M.fail("the reloaded track has no plug-in") end
  return plugin
end

-- Lua must let go of every route and processor before a session closes: Ardour cannot tear a
-- session down while a script still holds its objects. `build` makes and saves the session and
-- returns the track's name, `readBack` reads the reloaded one.
function M.run(build, readBack)
  AudioEngine:set_backend("None (Dummy)", "", "")
  local trackName = build()
  collectgarbage()
  close_session()
  readBack(trackName)
  collectgarbage()
  close_session()
  M.report("done")
end

return M
