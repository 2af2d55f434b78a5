-- Ardour headless (ardour7-lua, the Dummy backend's "Engine Pulse" device:
-- one pulse per second on every input) with the fixture plug-in: record
-- the pulses on a track, insert "Gain Fixture" with its gain at 0.25
-- (a factor of 0.5), bounce through it, save, reload and bounce again.
-- The driver puts the line  session_dir = "..."  in front of this file.
-- Prints "ARDOUR FIXTURE PASS" when every check holds.

local rate = 48000
local function fail(why) print("ARDOUR FIXTURE FAIL: " .. why) close_session() os.exit(1) end

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
assert(backend, "no Dummy backend")
backend:set_device_name("Engine Pulse")
backend:set_sample_rate(rate)
if AudioEngine:start(false) ~= 0 then fail("the engine did not start") end

local s = create_session(session_dir, "fixture", rate)
if not s then fail("no session") end
local track = s:new_audio_track(1, 2, nil, 1, "Pulse", ARDOUR.PresentationInfo.max_order,
                                ARDOUR.TrackMode.Normal, true):front()
local proc = ARDOUR.LuaAPI.new_plugin(s, "Gain Fixture", ARDOUR.PluginType.VST3, "")
if proc:isnil() then fail("the plug-in was not found") end
if track:add_processor_by_index(proc, 0, nil, true) ~= 0 then fail("the plug-in was not inserted") end
ARDOUR.LuaAPI.set_processor_param(proc, 0, 0.25)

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
  for i = 1, math.min(n, m) do
    if math.abs(raw[i]) > 0.1 then
      pulses = pulses + 1
      if math.abs(out[i] - 0.5 * raw[i]) > 1e-6 then fail(label .. ": sample " .. i .. " is " .. out[i]) end
    end
  end
  if pulses < 2 then fail(label .. ": only " .. pulses .. " pulses") end
  return out, m
end
local first = check(bounce(), "first bounce")

s:save_state("", false, false, false, false, false)
close_session()
s = load_session(session_dir, "fixture")
if not s then fail("the session did not load") end
-- Let the engine run the loaded session (its plug-ins become active).
ARDOUR.LuaAPI.usleep(1000000)
track = s:route_by_name("Pulse"):to_track()
proc = track:nth_plugin(0)
if proc:isnil() then fail("the plug-in is gone after reloading") end
local gain = ARDOUR.LuaAPI.get_processor_param(proc, 0)
if math.abs(gain - 0.25) > 1e-6 then fail("the gain is " .. gain .. " after reloading") end
recorded = nil
for r in track:playlist():region_list():iter() do if r:name() == recordedName then recorded = r end end
if not recorded then fail("the recording is gone after reloading") end
local second, m = check(bounce(), "second bounce")
for i = 1, m do if second[i] ~= first[i] then fail("the bounces differ at " .. i) end end
print("ARDOUR FIXTURE PASS")
close_session()
