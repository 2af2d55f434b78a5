-- Ardour headless (ardour7-lua, the Dummy backend's "Engine Pulse" device:
-- one pulse per second on every input) with Tandem Echo at 48 kHz: record
-- the pulses on a track, insert the plug-in with "DryMute" on, and bounce
-- through it: each pulse is followed by its echo 20,571 samples later at
-- 0.501187 of it, and no dry pulse is left. Save, reload: "DryMute" is
-- still on, and a second bounce is identical to the first.
-- The driver puts the lines  session_dir = "..."  and  ardour_session = "..."
-- (the shared steps, Tests/Audio/VST/ArdourSession.lua) in front of this file.
-- Prints "ARDOUR TANDEM ECHO PASS" when every check holds.

local A = dofile(ardour_session)
A.name("ARDOUR TANDEM ECHO")
local fail = A.fail

local rate = 48000
local echoDelay = 20571
local echoGain = 0.501187

local s, track = A.start("tandem", rate)
local proc = A.insert(s, track, "Tandem Echo")
local dryMute = A.control(proc, "DryMute")
if not dryMute then fail("no parameter \"DryMute\"") end
if not ARDOUR.LuaAPI.set_processor_param(proc, dryMute, 1.0) then fail("\"DryMute\" was not set") end

-- Three and a half seconds of pulses (engine time).
local recorded = A.record(s, track, 3.5)
local recordedName = recorded:name()

local raw, n = A.samples(recorded, 0)
local function check(region, label)
  local out, m = A.samples(region, 0)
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
local first = check(A.bounce(track, recorded), "first bounce")

s, track, proc, recorded = A.reload(s, "tandem", recordedName)
dryMute = A.control(proc, "DryMute")
if not dryMute then fail("no parameter \"DryMute\" after reloading") end
local muted = ARDOUR.LuaAPI.get_processor_param(proc, dryMute)
if muted < 0.5 then fail("\"DryMute\" is " .. muted .. " after reloading") end
local second, m = check(A.bounce(track, recorded), "second bounce")
A.expectSame(first, second, m)
A.pass()
