-- Ardour headless (ardour7-lua, the Dummy backend's "Engine Pulse" device:
-- one pulse per second on every input) with Tandem Echo at 48 kHz: record
-- the pulses on a track, insert the plug-in with "DryMute" on, and bounce
-- through it: each pulse is followed by its echo 20,571 samples later at
-- 0.501187 of it, and no dry pulse is left. Save, reload: "DryMute" is
-- still on, and a second bounce is identical to the first.
-- The driver puts the line  session_dir = "..."  in front of this file.
-- Prints "ARDOUR TANDEM ECHO PASS" when every check holds.

local rate = 48000
local echoDelay = 20571
local echoGain = 0.501187
local function fail(why) print("ARDOUR TANDEM ECHO FAIL: " .. why) close_session() os.exit(1) end

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
assert(backend, "no Dummy backend")
backend:set_device_name("Engine Pulse")
backend:set_sample_rate(rate)
if AudioEngine:start(false) ~= 0 then fail("the engine did not start") end

local s = create_session(session_dir, "tandem", rate)
if not s then fail("no session") end
if s:nominal_sample_rate() ~= rate then fail("the session runs at " .. s:nominal_sample_rate() .. " Hz") end
local track = s:new_audio_track(1, 2, nil, 1, "Pulse", ARDOUR.PresentationInfo.max_order,
                                ARDOUR.TrackMode.Normal, true):front()
local proc = ARDOUR.LuaAPI.new_plugin(s, "Tandem Echo", ARDOUR.PluginType.VST3, "")
if proc:isnil() then fail("the plug-in was not found") end
if track:add_processor_by_index(proc, 0, nil, true) ~= 0 then fail("the plug-in was not inserted") end

-- The control input of the plug-in named label: its index for
-- set_processor_param and get_processor_param.
local function control(p, label)
  local plug = p:to_insert():plugin(0)
  local k = 0
  while true do
    local port, found = plug:nth_parameter(k, false)
    if not found[2] then return nil end
    if plug:parameter_is_input(port) and plug:parameter_label(port) == label then return k end
    k = k + 1
  end
end
local dryMute = control(proc, "DryMute")
if not dryMute then fail("no parameter \"DryMute\"") end
if not ARDOUR.LuaAPI.set_processor_param(proc, dryMute, 1.0) then fail("\"DryMute\" was not set") end

-- Record three seconds of pulses.
track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
s:maybe_enable_record(false)
s:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(3500000)
s:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(500000)
track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)

local recorded = nil
for r in track:playlist():region_list():iter() do recorded = r end
if not recorded then fail("nothing was recorded") end
local recordedName = recorded:name()

local function samples(region, channel)
  local rd = region:to_audioregion():to_readable()
  local n = rd:readable_length()
  local mem = ARDOUR.DSP.DspShm(n)
  rd:read(mem:to_float(0), 0, n, channel)
  -- A copy: the view dies with the memory.
  local view, copy = mem:to_float(0):array(), {}
  for i = 1, n do copy[i] = view[i] end
  return copy, n
end

local function bounce()
  local start = recorded:position():samples()
  local stop = start + recorded:length():samples()
  return track:bounce_range(start, stop, ARDOUR.InterThreadInfo(), track:main_outs(), false, "")
end

local raw, n = samples(recorded, 0)
local function check(region, label)
  local out, m = samples(region, 0)
  local pulses = 0
  for i = 1, math.min(n, m) - echoDelay do
    if math.abs(raw[i]) > 0.1 then
      pulses = pulses + 1
      if math.abs(out[i]) > 1e-5 then fail(label .. ": a dry pulse of " .. out[i] .. " at " .. i) end
      local echo = out[i + echoDelay]
      if math.abs(echo - echoGain * raw[i]) > 1e-4 * math.abs(raw[i]) then
        fail(label .. ": the echo of the pulse at " .. i .. " is " .. echo .. ", not " .. echoGain * raw[i])
      end
    end
  end
  if pulses < 2 then fail(label .. ": only " .. pulses .. " pulses") end
  print(label .. ": " .. pulses .. " pulses, each with its echo " .. echoDelay .. " samples later at " .. echoGain)
  return out, m
end
local first = check(bounce(), "first bounce")

s:save_state("", false, false, false, false, false)
close_session()
s = load_session(session_dir, "tandem")
if not s then fail("the session did not load") end
-- Let the engine run the loaded session (its plug-ins become active).
ARDOUR.LuaAPI.usleep(1000000)
track = s:route_by_name("Pulse"):to_track()
proc = track:nth_plugin(0)
if proc:isnil() then fail("the plug-in is gone after reloading") end
dryMute = control(proc, "DryMute")
if not dryMute then fail("no parameter \"DryMute\" after reloading") end
local muted = ARDOUR.LuaAPI.get_processor_param(proc, dryMute)
if muted < 0.5 then fail("\"DryMute\" is " .. muted .. " after reloading") end
recorded = nil
for r in track:playlist():region_list():iter() do if r:name() == recordedName then recorded = r end end
if not recorded then fail("the recording is gone after reloading") end
local second, m = check(bounce(), "second bounce")
for i = 1, m do if second[i] ~= first[i] then fail("the bounces differ at " .. i) end end
print("ARDOUR TANDEM ECHO PASS")
close_session()
