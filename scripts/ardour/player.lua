ardour {
  ["type"] = "dsp",
  name = "QUARVO Tonra Test Player",
  category = "Utility",
  license = "GPL-3.0-or-later",
  author = "QUARVO",
  description = [[Plays audio handed over in shared memory, once, when armed. Used to bounce a test phrase into a session.]]
}

-- Shared memory: [1] frames, [2] read position, [3] armed (1) or not (0),
-- then the left channel from 4 and the right channel from 4 + capacity.
local capacity = 48000 * 60

function dsp_ioconfig () return { { audio_in = 2, audio_out = 2 } } end

function dsp_init (rate)
  self:shmem():allocate(3 + 2 * capacity)
  self:shmem():clear()
end

function dsp_run (ins, outs, n_samples)
  local f = self:shmem():to_float(0):array()
  local left, right = outs[1]:array(), outs[2]:array()
  local frames, pos, armed = math.floor(f[1]), math.floor(f[2]), f[3] == 1
  for i = 1, n_samples do
    local at = pos + i
    if armed and at <= frames then
      left[i] = f[3 + at]
      right[i] = f[3 + capacity + at]
    else
      left[i] = 0.0
      right[i] = 0.0
    end
  end
  if armed then
    f[2] = pos + n_samples
    if pos + n_samples >= frames then f[3] = 0 end
  end
end
