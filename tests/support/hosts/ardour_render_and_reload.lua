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

local here = debug.getinfo(1, "S").source:match("^@(.*[/\\])") or ""
local ardour = dofile(here .. "ardour_script.lua")
local report, fail = ardour.report, ardour.fail
local pluginType = ardour.pluginType(pluginTypeName)

local function reportParameters(fact, plugin)
  for i = 0, #wanted - 1 do report(fact, i, ardour.parameter(plugin, i)) end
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

local function buildRenderAndSave()
  ardour.createSession(sessionFolder, sessionName, rate)
  local track = ardour.newTrack()
  for info in ARDOUR.LuaAPI.list_plugins():iter() do
    if info.unique_id == pluginId then report("listed", info.name, "|", info.category) end
  end
  local plugin = ardour.insertPlugin(track, pluginId, pluginType)
  describe(plugin)
  reportParameters("default", plugin)
  for i = 0, #wanted - 1 do
    if not ARDOUR.LuaAPI.set_processor_param(plugin, i, wanted[i + 1]) then
      fail("cannot set parameter " .. i)
    end
  end
  reportParameters("set", plugin)
  if not ardour.export(exportFolder, "clicks", presetId, math.floor(seconds * rate)) then
    fail("the export failed")
  end
  report("exported")
  ardour.save()
  return track:name()
end

local function readBack(trackName)
  local plugin = ardour.reloadedPlugin(sessionFolder, sessionName, trackName)
  report("reloaded", plugin:display_name())
  reportParameters("restored", plugin)
end

ardour.run(buildRenderAndSave, readBack)
