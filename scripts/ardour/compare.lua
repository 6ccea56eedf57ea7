-- Compares Ardour's export with tonra-render's output of the same audio.
--
-- With TONRA_ARDOUR_EXPECT=identical they must match sample for sample.
--
-- With TONRA_ARDOUR_EXPECT=sound they must sound the same. Sample identity
-- is not expected there: the waveform a pitch shifter makes depends on where
-- its grains fall, and that depends on how long the plug-in has run before
-- the audio reaches it, which the DAW decides (a vibrato's phase too). So
-- tonra-render itself is run again with silence of a few lengths before the
-- phrase and in other block sizes, and Ardour's export must be as close to
-- tonra-render's output as those runs are: in level, loudness over time and
-- pitch, measured by tonra-render's own estimator.
local wav = dofile(os.getenv("TONRA_ARDOUR_SCRIPTS") .. "/wav.lua")
local expect = os.getenv("TONRA_ARDOUR_EXPECT") or "identical"
local export_path, reference_path = os.getenv("TONRA_ARDOUR_EXPORT"), os.getenv("TONRA_ARDOUR_REFERENCE")
local a = wav.read(export_path)
local r = wav.read(reference_path)
local failures = {}

local function db(x) return x > 0 and 20 * math.log(x, 10) or -math.huge end
local function check(ok, message) if not ok then failures[#failures + 1] = message end end
local function percentile(values, p)
  if #values == 0 then return 0 end
  table.sort(values)
  return values[math.max(1, math.ceil(p * #values))]
end

check(a.rate == r.rate, "the sample rates differ")
check(#a.channels == #r.channels, "the channel counts differ")
check(a.frames == r.frames, string.format("the lengths differ (%d and %d frames)", a.frames, r.frames))
local frames = math.min(a.frames, r.frames)
local channels = math.min(#a.channels, #r.channels)

local worst, first, energy_a, energy_r = 0.0, nil, 0.0, 0.0
for c = 1, channels do
  local x, y = a.channels[c], r.channels[c]
  for i = 1, frames do
    local d = math.abs(x[i] - y[i])
    if d > worst then worst = d end
    if d > 0 and (first == nil or i < first) then first = i end
    energy_a = energy_a + x[i] * x[i]
    energy_r = energy_r + y[i] * y[i]
  end
end
check(energy_r > 0, "tonra-render's output is silent")
print(string.format("  samples: largest difference %.1f dBFS%s", db(worst),
                    first and string.format(", first at %.3f s", (first - 1) / a.rate) or " (identical)"))

if expect == "identical" then
  check(worst == 0, "the export is not sample-identical to tonra-render")
else
  local render, state = os.getenv("TONRA_ARDOUR_RENDER"), os.getenv("TONRA_ARDOUR_STATE")
  local played, scratch = os.getenv("TONRA_ARDOUR_PLAYED"), os.getenv("TONRA_ARDOUR_SCRATCH")
  local function quote(text) return "'" .. text:gsub("'", "'\\''") .. "'" end
  local function run(...)
    local words = {}
    for _, w in ipairs({ ... }) do words[#words + 1] = quote(w) end
    assert(os.execute(table.concat(words, " ")), "failed: " .. table.concat(words, " "))
  end

  -- Pitch per analysis frame (MIDI notes, negative where unvoiced), measured
  -- dry so that the measured input is the file itself.
  local function pitches(path)
    local csv = scratch .. "/pitch.csv"
    run(render, path, scratch .. "/pitch.wav", "--set", "DryWet=0", "--pitch-csv", csv, "--force", "--quiet")
    local out = {}
    for line in io.lines(csv) do
      local p = line:match("^[%d%.]+,([%-%d%.]+),")
      if p then out[#out + 1] = tonumber(p) end
    end
    return out
  end

  local function loudness(x)
    local window, out = x.rate // 50, {}
    for start = 1, x.frames - window, window do
      local e = 0.0
      for c = 1, #x.channels do
        local ch = x.channels[c]
        for i = start, start + window - 1 do e = e + ch[i] * ch[i] end
      end
      out[#out + 1] = math.sqrt(e / (window * #x.channels))
    end
    return out
  end

  local reference = { pitch = pitches(reference_path), loudness = loudness(r) }

  -- How far apart two renders are: pitch in cents where both are voiced,
  -- loudness in 20 ms windows where the reference is above -40 dBFS.
  local function distance(pitch, loud)
    local cents, voiced, both = {}, 0, 0
    for i = 1, math.min(#pitch, #reference.pitch) do
      local v1, v2 = pitch[i] > 0, reference.pitch[i] > 0
      if v1 or v2 then voiced = voiced + 1 end
      if v1 and v2 then cents[#cents + 1] = math.abs(pitch[i] - reference.pitch[i]) * 100 end
    end
    both = #cents
    local steps = {}
    for i = 1, math.min(#loud, #reference.loudness) do
      if db(reference.loudness[i]) > -40 and loud[i] > 0 then
        steps[#steps + 1] = math.abs(db(loud[i] / reference.loudness[i]))
      end
    end
    local copy = {}
    for i, v in ipairs(cents) do copy[i] = v end
    return {
      voiced = voiced > 0 and both / voiced or 1,
      median = percentile(copy, 0.5), p95 = percentile(cents, 0.95),
      loud95 = percentile(steps, 0.95),
    }
  end

  -- tonra-render after silence of a few lengths and in other block sizes
  -- (a host picks both), cut back into place.
  local spread = { voiced = 1, median = 0, p95 = 0, loud95 = 0 }
  local source = wav.read(played)
  local variants = {}
  for _, block in ipairs({ "256", "1024" }) do
    for _, lead in ipairs({ 517, 4096, 12345, 48000 }) do variants[#variants + 1] = { lead = lead, block = block } end
  end
  for _, variant in ipairs(variants) do
    local lead = variant.lead
    local padded = {}
    for c = 1, #source.channels do
      local ch, out = source.channels[c], {}
      for i = 1, lead do out[i] = 0.0 end
      for i = 1, source.frames do out[lead + i] = ch[i] end
      padded[c] = out
    end
    wav.write_float(scratch .. "/lead.wav", source.rate, padded)
    run(render, scratch .. "/lead.wav", scratch .. "/lead-out.wav", "--state", state, "--block", variant.block,
        "--float", "--force", "--quiet")
    local rendered = wav.read(scratch .. "/lead-out.wav")
    local cut = {}
    for c = 1, #rendered.channels do
      cut[c] = table.move(rendered.channels[c], lead + 1, rendered.frames, 1, {})
    end
    wav.write_float(scratch .. "/lead-cut.wav", rendered.rate, cut)
    local d = distance(pitches(scratch .. "/lead-cut.wav"), loudness(wav.read(scratch .. "/lead-cut.wav")))
    spread.voiced = math.min(spread.voiced, d.voiced)
    spread.median = math.max(spread.median, d.median)
    spread.p95 = math.max(spread.p95, d.p95)
    spread.loud95 = math.max(spread.loud95, d.loud95)
  end

  local level = db(math.sqrt(energy_a / energy_r))
  local d = distance(pitches(export_path), loudness(a))
  print(string.format("  level: %+.2f dB overall", level))
  print(string.format("  loudness in 20 ms windows, 95th percentile apart: Ardour %.2f dB, tonra-render run otherwise up to %.2f dB",
                      d.loud95, spread.loud95))
  print(string.format("  pitch apart, median / 95th percentile: Ardour %.2f / %.2f cents, tonra-render run otherwise up to %.2f / %.2f cents",
                      d.median, d.p95, spread.median, spread.p95))
  print(string.format("  frames voiced in both: Ardour %.1f %%, tonra-render run otherwise at least %.1f %%",
                      100 * d.voiced, 100 * spread.voiced))
  check(math.abs(level) <= 0.5, "the levels differ by more than 0.5 dB")
  check(d.loud95 <= 1.25 * spread.loud95 + 0.5, "the loudness over time differs more than history explains")
  check(d.median <= 1.25 * spread.median + 2.0, "the pitch differs more than history explains (median)")
  check(d.p95 <= 1.25 * spread.p95 + 5.0, "the pitch differs more than history explains (95th percentile)")
  check(d.voiced >= spread.voiced - 0.02, "the voiced frames differ more than history explains")
end

if #failures > 0 then
  error(table.concat(failures, "; "))
end
