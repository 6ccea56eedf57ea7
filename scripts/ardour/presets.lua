-- Turns a plug-in state (as tonra-render --save-state writes it) into the
-- preset files Ardour loads: an LV2 preset bundle carrying the state, and a
-- VST3 .vstpreset whose component chunk is the state.
local function need(name)
  local v = os.getenv(name)
  if v == nil or v == "" then error(name .. " is not set") end
  return v
end

local fh = assert(io.open(need("TONRA_ARDOUR_STATE"), "rb"))
local state = fh:read("a")
fh:close()
local label = need("TONRA_ARDOUR_PRESET")

-- The identities Ardour knows the plug-in by: the LV2 URI and the VST3 class.
AudioEngine:set_backend("None (Dummy)", "", "")
assert(AudioEngine:start(false) == 0, "the audio engine did not start")
local ids = {}
for info in ARDOUR.LuaAPI.list_plugins():iter() do
  if info.name == "QUARVO Tonra" then ids[info.type] = info.unique_id end
end
local lv2_uri = assert(ids[ARDOUR.PluginType.LV2], "Ardour does not find the LV2 (is it on LV2_PATH?)")
local vst3_class = assert(ids[ARDOUR.PluginType.VST3], "Ardour does not find the VST3 (was it scanned?)")
local lv2_bundle = need("TONRA_ARDOUR_LV2_BUNDLE")
local vst3_file = need("TONRA_ARDOUR_VST3_PRESET")

-- The LV2 wrapper stores the state as one string in JUCE's base-64 form:
-- the byte count, a dot, then 6-bit groups read from the low bits up.
local alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
local function juce_base64(data)
  local out, n = {}, #data
  for i = 0, (n * 8 + 5) // 6 - 1 do
    local v = 0
    for j = 0, 5 do
      local bit = i * 6 + j
      local byte = bit // 8
      if byte < n and (data:byte(byte + 1) >> (bit % 8)) & 1 == 1 then v = v | (1 << j) end
    end
    out[#out + 1] = alphabet:sub(v + 1, v + 1)
  end
  return tostring(n) .. "." .. table.concat(out)
end

local function turtle_string(text)
  return '"' .. text:gsub('[\\"]', "\\%0") .. '"'
end

local function write(path, text)
  local f = assert(io.open(path, "wb"), "cannot write " .. path)
  f:write(text)
  f:close()
end

local prefixes = table.concat({
  "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .",
  "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .",
  "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .",
  "@prefix state: <http://lv2plug.in/ns/ext/state#> .",
  "", ""}, "\n")
write(lv2_bundle .. "/manifest.ttl", prefixes ..
  "<preset.ttl>\n    a pset:Preset ;\n    lv2:appliesTo <" .. lv2_uri .. "> ;\n    rdfs:seeAlso <preset.ttl> .\n")
write(lv2_bundle .. "/preset.ttl", prefixes ..
  "<>\n    a pset:Preset ;\n    lv2:appliesTo <" .. lv2_uri .. "> ;\n    rdfs:label " .. turtle_string(label) .. " ;\n" ..
  "    state:state [\n        <" .. lv2_uri .. ":StateString> " .. turtle_string(juce_base64(state)) .. "\n    ] .\n")

-- .vstpreset: header ("VST3", version 1, class id, offset of the chunk
-- list), the component state, then the list naming it.
assert(#vst3_class == 32, "a VST3 class id has 32 hex digits")
local header_size = 4 + 4 + 32 + 8
write(vst3_file, table.concat({
  "VST3", string.pack("<i4", 1), vst3_class, string.pack("<i8", header_size + #state),
  state,
  "List", string.pack("<i4", 1), "Comp", string.pack("<i8i8", header_size, #state),
}))
