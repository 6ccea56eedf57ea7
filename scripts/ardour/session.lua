-- Builds an Ardour session with the plug-in on a voice track, headless:
-- the phrase is bounced into a region through the test player, the plug-in
-- is inserted after it with a preset loaded, and the session is saved.
-- Settings come from the environment (see scripts/ardour-compare).
local here = os.getenv("TONRA_ARDOUR_SCRIPTS")
local wav = dofile(here .. "/wav.lua")

local function need(name)
  local v = os.getenv(name)
  if v == nil or v == "" then error(name .. " is not set") end
  return v
end

local format = need("TONRA_ARDOUR_FORMAT") -- "LV2" or "VST3"
local preset = need("TONRA_ARDOUR_PRESET")
local session_dir = need("TONRA_ARDOUR_SESSION_DIR")
local session_name = need("TONRA_ARDOUR_SESSION_NAME")
local input = wav.read(need("TONRA_ARDOUR_INPUT"))
local played_path = need("TONRA_ARDOUR_PLAYED")
local rate, block = 48000, 512

local function base64(data)
  local digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
  local out = {}
  for i = 1, #data, 3 do
    local a, b, c = data:byte(i, i + 2)
    local n = (a << 16) | ((b or 0) << 8) | (c or 0)
    for k = 0, 3 do
      if k <= 1 or (k == 2 and b) or (k == 3 and c) then
        local v = (n >> (18 - 6 * k)) & 63
        out[#out + 1] = digits:sub(v + 1, v + 1)
      else
        out[#out + 1] = "="
      end
    end
  end
  return table.concat(out)
end

assert(input.rate == rate, "the phrase must be at 48 kHz")
assert(AudioEngine:set_backend("None (Dummy)", "", "") ~= nil, "no dummy audio backend")
AudioEngine:set_sample_rate(rate)
AudioEngine:set_buffer_size(block)
assert(AudioEngine:start(false) == 0, "the audio engine did not start")

local s = create_session(session_dir, session_name, rate)
assert(s, "could not create the session in " .. session_dir)

-- Keep the list: its front() refers into it.
local tracks = s:new_audio_track(2, 2, nil, 1, "Voice", ARDOUR.PresentationInfo.max_order,
                                 ARDOUR.TrackMode.Normal, true)
assert(tracks:size() == 1, "could not add a track")
local track = tracks:front()

-- The phrase, on both channels when it is mono.
local frames = input.frames
local player = ARDOUR.LuaAPI.new_luaproc(s, "QUARVO Tonra Test Player")
assert(not player:isnil(), "the test player script was not found")
track:add_processor_by_index(player, 0, nil, true)
local shm = player:to_insert():plugin(0):to_luaproc():shmem():to_float(0):array()
local capacity = rate * 60
assert(frames <= capacity, "the phrase is longer than the test player holds")
local left, right = input.channels[1], input.channels[2] or input.channels[1]
shm[1] = frames
shm[2] = 0
for i = 1, frames do
  shm[3 + i] = left[i]
  shm[3 + capacity + i] = right[i]
end
shm[3] = 1
local region = track:bounce_range(0, frames, ARDOUR.InterThreadInfo(), player, true, "voice")
assert(not region:isnil(), "the bounce failed")
track:remove_processor(player, nil, true)
track:playlist():add_region(region, Temporal.timepos_t(0), 1, false, 0, 0, false)

-- What the track plays is what tonra-render gets: read back the bounced files.
local channels = {}
for c = 0, 1 do
  local path = region:to_audioregion():source(c):to_filesource():path()
  channels[c + 1] = wav.read(path).channels[1]
end
wav.write_float(played_path, rate, channels)

local tonra = ARDOUR.LuaAPI.new_plugin(s, "QUARVO Tonra", ARDOUR.PluginType[format], "")
assert(not tonra:isnil(), "Ardour did not find the " .. format .. " of QUARVO Tonra")
assert(track:add_processor_by_index(tonra, 0, nil, true) == 0, "could not insert the plug-in")
if format == "LV2" then
  local plugin = tonra:to_insert():plugin(0)
  local record = plugin:preset_by_label(preset)
  assert(record and record.valid, "Ardour does not list the preset \"" .. preset .. "\" for the LV2")
  assert(plugin:load_preset(record), "Ardour could not load the preset \"" .. preset .. "\"")
end

print(string.format("  %s on track %s, %s, %.2f s of audio", tonra:name(), track:name(),
                    format == "LV2" and ('preset "' .. preset .. '" loaded') or "the preset's state goes into the project",
                    frames / rate))
s:save_state("", false, false, false, false, false)
close_session()

-- A region added from a script does not extend the session range: set it,
-- so that the export covers the phrase.
local file = session_dir .. "/" .. session_name .. ".ardour"
local fh = assert(io.open(file, "rb"))
local xml = fh:read("a")
fh:close()
local superclock_per_frame = 282240000 // rate
local range = string.format(
  '<Locations>\n    <Location id="%d" name="session" start="a0" end="a%d" flags="IsSessionRange" locked="0" timestamp="0" cue="0"/>\n  </Locations>',
  900000000, frames * superclock_per_frame)
local patched, count = xml:gsub("<Locations/>", range, 1)
assert(count == 1, "unexpected session file: no empty <Locations/>")

-- Ardour 7.3's interpreter hangs in load_preset for this VST3 (inside its
-- restartComponent handler), so the preset's state goes where Ardour keeps a
-- VST3's state in the project: a .vstpreset image, base-64, in <chunk>.
if format == "VST3" then
  local f = assert(io.open(need("TONRA_ARDOUR_VST3_PRESET"), "rb"))
  local image = f:read("a")
  f:close()
  local chunk = "<chunk>" .. base64(image) .. "</chunk>"
  patched, count = patched:gsub("<chunk>[^<]*</chunk>", function() return chunk end, 1)
  assert(count == 1, "unexpected session file: no VST3 <chunk>")
end
fh = assert(io.open(file, "wb"))
fh:write(patched)
fh:close()
