-- Ardour headless (ardour7-lua, the Dummy backend's "Engine Pulse" device:
-- one pulse per second on every input) with the fixture plug-in: record
-- the pulses on a track, insert "Gain Fixture" with its gain at 0.25
-- (a factor of 0.5), bounce through it, save, reload and bounce again.
-- The driver puts the lines  session_dir = "..."  and  ardour_session = "..."
-- (the shared steps, ArdourSession.lua) in front of this file.
-- Prints "ARDOUR FIXTURE PASS" when every check holds.

local A = dofile(ardour_session)
A.name("ARDOUR FIXTURE")
local fail = A.fail

local rate = 48000

local s, track = A.start("fixture", rate)
local proc = A.insert(s, track, "Gain Fixture")
ARDOUR.LuaAPI.set_processor_param(proc, 0, 0.25)

-- Three and a half seconds of pulses (engine time).
local recorded = A.record(s, track, 3.5)
local recordedName = recorded:name()

local raw, n = A.samples(recorded, 0)
local function check(region, label)
  local out, m = A.samples(region, 0)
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
local first = check(A.bounce(track, recorded), "first bounce")

s, track, proc, recorded = A.reload(s, "fixture", recordedName)
local gain = ARDOUR.LuaAPI.get_processor_param(proc, 0)
if math.abs(gain - 0.25) > 1e-6 then fail("the gain is " .. gain .. " after reloading") end
local second, m = check(A.bounce(track, recorded), "second bounce")
A.expectSame(first, second, m)
A.pass()
