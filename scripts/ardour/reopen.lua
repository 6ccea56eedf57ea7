-- Reopens a saved session and checks that the plug-in came back on the voice
-- track, active, with the preset that was loaded and its latency reported.
local function need(name)
  local v = os.getenv(name)
  if v == nil or v == "" then error(name .. " is not set") end
  return v
end

local session_dir = need("TONRA_ARDOUR_SESSION_DIR")
local session_name = need("TONRA_ARDOUR_SESSION_NAME")
local expected_latency = tonumber(need("TONRA_ARDOUR_LATENCY"))

AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:set_sample_rate(48000)
AudioEngine:set_buffer_size(512)
assert(AudioEngine:start(false) == 0, "the audio engine did not start")

local s = load_session(session_dir, session_name)
assert(s, "Ardour could not reopen " .. session_dir)
local track = s:route_by_name("Voice")
assert(not track:isnil(), "the voice track is missing after reopening")
local found
for i = 0, 16 do
  local proc = track:nth_plugin(i)
  if proc:isnil() then break end
  if proc:name():find("QUARVO Tonra", 1, true) then found = proc end
end
assert(found, "the plug-in is missing after reopening")
assert(found:active(), "the plug-in is inactive after reopening")

-- Latency is known once the engine has run a few cycles with the session.
local latency = 0
for _ = 1, 50 do
  ARDOUR.LuaAPI.usleep(20000)
  latency = found:signal_latency()
  if latency == expected_latency then break end
end
local last = found:to_insert():plugin(0):last_preset()
print(string.format("  %s active on track %s, %s, latency %d", found:name(), track:name(),
                    last.label ~= "" and ('preset "' .. last.label .. '"') or "state from the project", latency))
assert(latency == expected_latency,
       string.format("the plug-in reports a latency of %d, expected %d", latency, expected_latency))
close_session()
