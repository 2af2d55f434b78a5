-- The session steps the Ardour headless tests share (ardour7-lua, the Dummy
-- backend's "Engine Pulse" device: one pulse per second of engine time on
-- every input). The driver (ardour-run.sh) puts the lines
--   session_dir = "..."  and  ardour_session = "<this file>"
-- in front of a test script, which loads this file with
--   local A = dofile(ardour_session)
--
-- The Dummy backend is not scheduled as a real-time thread: under load it
-- runs slower than the clock and falls behind without catching up, and the
-- transport and the butler answer late. So every wait here is for what the
-- engine has done (samples recorded, the transport stopped, a region
-- written, a plug-in active), never for a fixed time; a deadline only turns
-- a hang into a failure.

local M = {}

local tag = "ARDOUR"
-- Seconds of wall time any one wait may take before the test fails.
local deadline = 120

-- The prefix of the pass and fail lines, as "ARDOUR FIXTURE".
function M.name(prefix) tag = prefix end

function M.fail(why)
  print(tag .. " FAIL: " .. why)
  close_session()
  os.exit(1)
end

function M.pass()
  print(tag .. " PASS")
  close_session()
end

-- Polls done() until it holds; false after the deadline.
function M.waitFor(done)
  local stop = ARDOUR.LuaAPI.monotonic_time() + deadline * 1e6
  while not done() do
    if ARDOUR.LuaAPI.monotonic_time() > stop then return false end
    ARDOUR.LuaAPI.usleep(20000)
  end
  return true
end

-- The engine on the Dummy backend's pulses at rate, and a new session in
-- session_dir with one mono track "Pulse" (stereo out); the session, the track.
function M.start(name, rate)
  local backend = AudioEngine:set_backend("None (Dummy)", "", "")
  if not backend then M.fail("no Dummy backend") end
  backend:set_device_name("Engine Pulse")
  backend:set_sample_rate(rate)
  if AudioEngine:start(false) ~= 0 then M.fail("the engine did not start") end
  local s = create_session(session_dir, name, rate)
  if not s then M.fail("no session") end
  if s:nominal_sample_rate() ~= rate then M.fail("the session runs at " .. s:nominal_sample_rate() .. " Hz") end
  local track = s:new_audio_track(1, 2, nil, 1, "Pulse", ARDOUR.PresentationInfo.max_order,
                                  ARDOUR.TrackMode.Normal, true):front()
  print(tag .. ": session ready")
  return s, track
end

-- Waits until the engine runs the plug-in (its activation done).
local function waitActive(proc, when)
  if not M.waitFor(function() return proc:active() end) then M.fail("the plug-in is not active " .. when) end
end

-- The VST3 plug-in of that name, first on the track and running.
function M.insert(s, track, name)
  local proc = ARDOUR.LuaAPI.new_plugin(s, name, ARDOUR.PluginType.VST3, "")
  if proc:isnil() then M.fail("the plug-in was not found") end
  if track:add_processor_by_index(proc, 0, nil, true) ~= 0 then M.fail("the plug-in was not inserted") end
  waitActive(proc, "after inserting it")
  return proc
end

-- The control input of the plug-in named label: its index for
-- set_processor_param and get_processor_param, or nil.
function M.control(proc, label)
  local plug = proc:to_insert():plugin(0)
  local k = 0
  while true do
    local port, found = plug:nth_parameter(k, false)
    if not found[2] then return nil end
    if plug:parameter_is_input(port) and plug:parameter_label(port) == label then return k end
    k = k + 1
  end
end

local function lastRegion(track)
  local last = nil
  for r in track:playlist():region_list():iter() do last = r end
  return last
end

-- Records at least seconds of engine time on the track; the new region.
function M.record(s, track, seconds)
  local want = seconds * s:nominal_sample_rate()
  track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
  s:maybe_enable_record(false)
  s:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  if not M.waitFor(function() return s:actively_recording() end) then M.fail("the recording did not start") end
  local from = s:transport_sample()
  if not M.waitFor(function() return s:transport_sample() - from >= want end) then
    M.fail("the engine ran only " .. (s:transport_sample() - from) .. " samples of " .. want)
  end
  s:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  -- The butler writes the capture and adds its region after the stop; the
  -- region may come before its length does. Shorter only by the input's
  -- latency (a fraction of a block).
  local least = want - s:nominal_sample_rate() / 10
  local function captured()
    local r = lastRegion(track)
    return r ~= nil and r:length():samples() >= least
  end
  if not M.waitFor(function() return not s:transport_rolling() and captured() end) then
    local r = lastRegion(track)
    if r == nil then M.fail("nothing was recorded") end
    M.fail("the recording holds " .. r:length():samples() .. " samples, not " .. want)
  end
  track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
  local recorded = lastRegion(track)
  return recorded
end

-- A copy of one channel of a region's samples, and their count.
function M.samples(region, channel)
  local rd = region:to_audioregion():to_readable()
  local n = rd:readable_length()
  local mem = ARDOUR.DSP.DspShm(n)
  rd:read(mem:to_float(0), 0, n, channel)
  -- A copy: the view dies with the memory.
  local view, copy = mem:to_float(0):array(), {}
  for i = 1, n do copy[i] = view[i] end
  return copy, n
end

-- The track's output over the region's span, bounced to a new region.
function M.bounce(track, region)
  local start = region:position():samples()
  local stop = start + region:length():samples()
  return track:bounce_range(start, stop, ARDOUR.InterThreadInfo(), track:main_outs(), false, "")
end

-- Saves, closes and loads the session again; the session, the track
-- "Pulse", its first plug-in (running) and the region named regionName.
function M.reload(s, name, regionName)
  s:save_state("", false, false, false, false, false)
  close_session()
  s = load_session(session_dir, name)
  if not s then M.fail("the session did not load") end
  local track = s:route_by_name("Pulse"):to_track()
  local proc = track:nth_plugin(0)
  if proc:isnil() then M.fail("the plug-in is gone after reloading") end
  waitActive(proc, "after reloading")
  local recorded = nil
  for r in track:playlist():region_list():iter() do if r:name() == regionName then recorded = r end end
  if not recorded then M.fail("the recording is gone after reloading") end
  return s, track, proc, recorded
end

-- Fails unless the two bounces agree sample for sample.
function M.expectSame(first, second, m)
  for i = 1, m do if second[i] ~= first[i] then M.fail("the bounces differ at " .. i) end end
end

return M
