-- WAV files for the Ardour comparison: reads 16/24/32-bit PCM and 32-bit
-- float, writes 32-bit float. Samples are kept per channel, 1-based.
local wav = {}

function wav.read(path)
  local fh = assert(io.open(path, "rb"), "cannot open " .. path)
  local d = fh:read("a")
  fh:close()
  assert(d:sub(1, 4) == "RIFF" and d:sub(9, 12) == "WAVE", path .. " is not a WAV file")
  local pos, fmt, data = 13, nil, nil
  while pos + 8 <= #d do
    local id, size = d:sub(pos, pos + 3), string.unpack("<I4", d, pos + 4)
    if id == "fmt " then
      fmt = {
        tag = string.unpack("<I2", d, pos + 8),
        channels = string.unpack("<I2", d, pos + 10),
        rate = string.unpack("<I4", d, pos + 12),
        bits = string.unpack("<I2", d, pos + 22),
      }
      if fmt.tag == 0xFFFE then fmt.tag = string.unpack("<I2", d, pos + 32) end
    elseif id == "data" then
      data = { offset = pos + 8, size = math.min(size, #d - pos - 7) }
    end
    pos = pos + 8 + size + (size % 2)
  end
  assert(fmt and data, path .. " has no audio")
  local float = fmt.tag == 3
  assert((float and fmt.bits == 32) or (fmt.tag == 1 and (fmt.bits == 16 or fmt.bits == 24 or fmt.bits == 32)),
         path .. ": unsupported sample format")
  local bytes = fmt.bits // 8
  local frames = data.size // (bytes * fmt.channels)
  local form = float and "<f" or ("<i" .. bytes)
  local scale = float and 1.0 or 1.0 / (1 << (fmt.bits - 1))
  local channels = {}
  for c = 1, fmt.channels do channels[c] = {} end
  local at = data.offset
  for i = 1, frames do
    for c = 1, fmt.channels do
      channels[c][i] = string.unpack(form, d, at) * scale
      at = at + bytes
    end
  end
  return { rate = fmt.rate, frames = frames, channels = channels }
end

function wav.write_float(path, rate, channels)
  local n, frames = #channels, #channels[1]
  local parts = {
    "RIFF", string.pack("<I4", 36 + frames * n * 4), "WAVE",
    "fmt ", string.pack("<I4I2I2I4I4I2I2", 16, 3, n, rate, rate * n * 4, n * 4, 32),
    "data", string.pack("<I4", frames * n * 4),
  }
  local samples = {}
  for i = 1, frames do
    for c = 1, n do samples[#samples + 1] = string.pack("<f", channels[c][i]) end
    if #samples >= 8192 then parts[#parts + 1] = table.concat(samples); samples = {} end
  end
  parts[#parts + 1] = table.concat(samples)
  local fh = assert(io.open(path, "wb"), "cannot write " .. path)
  fh:write(table.concat(parts))
  fh:close()
end

return wav
