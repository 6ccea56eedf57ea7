/*
 * Loads a mono or stereo sound file for rendering, checking it against what the file really holds.
 * inspect reads the container header itself to name the format, flag encodings that are not read
 * and, for WAV and AIFF, find where the samples start. read first checks the path with stat, then
 * opens the file through JUCE's basic formats and uses inspect's findings to explain a failed
 * open. It rejects rates and channel counts outside its limits and reduces the announced length to
 * what the file can hold before reading the samples. A shortened length is reported in
 * `audio.warnings`, not as an error.
 */
#include "AudioInput.h"

#include <FLAC/stream_decoder.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <limits>
#include <sys/stat.h>

namespace tonra
{
namespace AudioInput
{
namespace
{
// A header that walks through more chunks than this is not a sound file.
constexpr int mostChunks = 10000;

// Reads the four characters as a big-endian integer, so they compare directly with chunk IDs read
// by readIntBigEndian.
juce::uint32 fourCC(const char* text)
{
    return juce::ByteOrder::bigEndianInt(text);
}

// Codes not listed show as four-digit hex, so 0x10 prints as "format code 0x0010".
juce::String formatName(unsigned code)
{
    switch (code)
    {
        case 0x0002: return "Microsoft ADPCM";
        case 0x0006: return "A-law";
        case 0x0007: return "mu-law";
        case 0x0011: return "IMA ADPCM";
        case 0x0031: return "GSM 6.10";
        case 0x0050: return "MPEG";
        case 0x0055: return "MPEG layer 3";
        case 0x00FF: return "AAC";
        default: return "format code 0x" + juce::String::toHexString((int) code).paddedLeft('0', 4);
    }
}

// Bytes outside printable ASCII show as '?', so a garbled compression type still prints four
// characters.
juce::String quotedType(juce::uint32 type)
{
    juce::String text;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const auto c = char((type >> shift) & 0xff);
        text << (c >= 0x20 && c < 0x7f ? juce::String::charToString(c) : juce::String("?"));
    }
    return "\"" + text + "\"";
}

// Walks the RIFF chunks from byte 12, just past the RIFF header. IDs are read big-endian to match
// fourCC, and lengths little-endian as RIFF stores them. It stops at the first data chunk; without
// one, `dataOffset` is left unchanged.
void inspectWav(juce::FileInputStream& in, Header& header)
{
    const auto size = in.getTotalLength();
    juce::int64 position = 12;
    // The walk also ends once a full 8-byte chunk header no longer fits before the end of the
    // file.
    for (int chunk = 0; chunk < mostChunks && position + 8 <= size; ++chunk)
    {
        in.setPosition(position);
        const auto id = (juce::uint32) in.readIntBigEndian();
        const auto length = (juce::uint32) in.readInt();
        const auto body = position + 8;
        if (id == fourCC("fmt ") && length >= 16)
        {
            auto format = (unsigned) (juce::uint16) in.readShort();
            in.readShort(); // channels
            in.readInt();   // rate
            in.readInt();   // bytes per second
            in.readShort(); // block align
            const auto bits = (int) (juce::uint16) in.readShort();
            // The extensible form stores its real format code as the first two bytes of its
            // sub-format. Those come after the 2-byte extension size, 2-byte valid bits and 4-byte
            // channel mask that the 8 skipped bytes cover.
            if (format == 0xfffe && length >= 40)
            {
                in.skipNextBytes(8);
                format = (unsigned) (juce::uint16) in.readShort(); // the sub-format's first two bytes
            }
            if (format == 3 && bits != 32)
                header.unsupported = juce::String(bits) + "-bit float WAV (32-bit float is read)";
            else if (format == 1 && (bits < 8 || bits > 32 || bits % 8 != 0))
                header.unsupported = juce::String(bits) + "-bit PCM WAV (8, 16, 24 and 32-bit PCM are read)";
            else if (format != 1 && format != 3)
                header.unsupported = "WAV with " + formatName(format) + " encoding (PCM and float WAV are read)";
        }
        else if (id == fourCC("data"))
        {
            header.dataOffset = body;
            return;
        }
        // Chunks are padded to an even length: a 13-byte chunk at position 12 puts the next header
        // at 12 + 8 + 13 + 1 = 34.
        position = body + (juce::int64) length + (length & 1);
    }
}

// Walks the AIFF chunks, all big-endian, from byte 12. Compression is checked only in AIFF-C, and
// the walk stops at the sound data chunk, which sets `dataOffset`.
void inspectAiff(juce::FileInputStream& in, bool compressedType, Header& header)
{
    const auto size = in.getTotalLength();
    juce::int64 position = 12;
    for (int chunk = 0; chunk < mostChunks && position + 8 <= size; ++chunk)
    {
        in.setPosition(position);
        const auto id = (juce::uint32) in.readIntBigEndian();
        const auto length = (juce::uint32) in.readIntBigEndian();
        const auto body = position + 8;
        if (id == fourCC("COMM") && compressedType && length > 18)
        {
            // In the COMM chunk the 18 bytes of channels (2), frames (4), bits (2) and the 10-byte
            // rate come before the compression type.
            in.skipNextBytes(18);
            const auto compression = (juce::uint32) in.readIntBigEndian();
            bool read = false;
            // `read` becomes true if the compression type matches any listed type.
            for (const char* type : { "NONE", "twos", "sowt", "fl32", "FL32" })
                read = read || compression == fourCC(type);
            if (!read)
                header.unsupported = "AIFF-C with " + quotedType(compression)
                                     + " compression (uncompressed and 32-bit float AIFF-C are read)";
        }
        else if (id == fourCC("SSND") && length >= 8)
        {
            // The sound data chunk begins with a 4-byte offset and a 4-byte block size, and the
            // samples start that offset after them.
            const auto offset = (juce::uint32) in.readIntBigEndian();
            header.dataOffset = body + 8 + (juce::int64) offset;
            return;
        }
        position = body + (juce::int64) length + (length & 1);
    }
}

// FLAC and Ogg Vorbis: the frames there are, decoded and counted (never
// more than `enough`), without keeping them.
juce::int64 countFlacFrames(const juce::File& file, juce::int64 enough)
{
    // Passed to the write callback as its client data, so the callback can add up block sizes and
    // see the cap.
    struct Count
    {
        juce::int64 frames = 0;
        juce::int64 enough = 0;
    } count { 0, enough };
    auto* decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr)
        return -1;
    FLAC__stream_decoder_set_md5_checking(decoder, false);
    const auto write = [](const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const*,
                          void* data) {
        auto* c = static_cast<Count*>(data);
        c->frames += (juce::int64) frame->header.blocksize;
        // Aborting once `enough` frames are seen stops decoding early, so a long file is not
        // decoded past what the caller needs.
        return c->frames >= c->enough ? FLAC__STREAM_DECODER_WRITE_STATUS_ABORT
                                      : FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    // Decode errors are not reported; the count holds only the frames that were delivered.
    const auto error = [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {};
    juce::int64 result = -1;
    if (FLAC__stream_decoder_init_file(decoder, file.getFullPathName().toRawUTF8(), write, nullptr, error, &count)
        == FLAC__STREAM_DECODER_INIT_STATUS_OK)
    {
        FLAC__stream_decoder_process_until_end_of_stream(decoder);
        // The last block can overshoot the cap: with enough = 10000 and blocks of 4096 the count
        // reaches 12288, and 10000 is returned.
        result = std::min(count.frames, enough);
        FLAC__stream_decoder_finish(decoder);
    }
    FLAC__stream_decoder_delete(decoder);
    return result;
}

juce::int64 countVorbisFrames(const juce::File& file, juce::int64 enough)
{
    OggVorbis_File vorbis;
    if (ov_fopen(file.getFullPathName().toRawUTF8(), &vorbis) != 0)
        return -1;
    juce::int64 frames = 0;
    int section = 0;
    while (frames < enough)
    {
        float** pcm = nullptr;
        // `n` is frames per channel, not samples. A hole is skipped, and zero (end of stream) or
        // an error ends the count.
        const long n = ov_read_float(&vorbis, &pcm, 4096, &section);
        if (n == OV_HOLE)
            continue;
        if (n <= 0)
            break;
        frames += n;
    }
    ov_clear(&vorbis);
    return std::min(frames, enough);
}

// Puts a comma before each group of three digits counted from the right, but never right after the
// sign: −1234567 gives "-1,234,567" and −123456 gives "-123,456".
juce::String number(juce::int64 n)
{
    // 48000 reads better as 48,000 in a sentence.
    auto digits = juce::String(n);
    juce::String grouped;
    for (int i = 0; i < digits.length(); ++i)
    {
        if (i > 0 && (digits.length() - i) % 3 == 0 && digits[i - 1] != '-')
            grouped << ",";
        grouped << digits[i];
    }
    return grouped;
}
} // namespace

// Reads the first 12 bytes, with the magic at 0 and the form type at 8. A file that cannot be
// opened, or has fewer than 4 bytes, gives an empty header.
Header inspect(const juce::File& file)
{
    Header header;
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return header;
    char start[12] = {};
    if (in.read(start, sizeof start) < 4)
        return header;
    const juce::String magic(start, 4);
    const juce::String kind(start + 8, 4);
    // RF64 and BW64 files are inspected like RIFF WAV. FLAC and Ogg are only named, with no data
    // offset, which makes read count their frames by decoding instead.
    if ((magic == "RIFF" || magic == "RF64" || magic == "BW64") && kind == "WAVE")
    {
        header.container = "WAV";
        inspectWav(in, header);
    }
    else if (magic == "FORM" && (kind == "AIFF" || kind == "AIFC"))
    {
        header.container = kind == "AIFF" ? "AIFF" : "AIFF-C";
        inspectAiff(in, kind == "AIFC", header);
    }
    else if (magic == "fLaC")
    {
        header.container = "FLAC";
    }
    else if (magic.startsWith("ID3"))
    {
        header.container = "MP3";
        header.unsupported = "an ID3 tag, as MP3 files have (MP3 is not read)";
    }
    else if (magic == "OggS")
    {
        header.container = "Ogg";
    }
    return header;
}

// stat comes first, so a missing path, a folder or a device gets its own message before any reader
// is tried.
Render::Outcome read(const juce::File& file, Audio& audio)
{
    const auto name = file.getFullPathName();
    struct stat info {};
    if (::stat(name.toRawUTF8(), &info) != 0)
        return { Render::inputError, "no such file: " + name };
    if (S_ISDIR(info.st_mode))
        return { Render::inputError, name + " is a folder" };
    if (!S_ISREG(info.st_mode))
        return { Render::inputError, name + " is not a regular file (a device, pipe or socket)" };

    const auto header = inspect(file);
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    // The message uses the most specific thing known: a named unsupported encoding, then a
    // recognised but unreadable container, then a general one.
    if (reader == nullptr)
    {
        if (header.unsupported.isNotEmpty())
            return { Render::inputError, "unsupported format in " + name + ": " + header.unsupported };
        if (header.container.isNotEmpty())
            return { Render::inputError, "cannot read " + name + ": it looks like a " + header.container
                                             + " file, but it is damaged or in a form tonra-render does not read" };
        return { Render::inputError, "cannot read " + name + ": not a WAV, AIFF, FLAC or Ogg Vorbis file" };
    }

    const double rate = reader->sampleRate;
    // The negated test also rejects a NaN rate, which is then printed as "no".
    if (!(rate >= lowestRate && rate <= highestRate))
        return { Render::inputError, "unsupported sample rate in " + name + ": "
                                         + (std::isfinite(rate) ? juce::String((juce::int64) rate) : juce::String("no"))
                                         + " Hz (tonra-render takes 8 kHz to 384 kHz)" };
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return { Render::inputError, file.getFileName() + " has " + juce::String(reader->numChannels)
                                         + " channels; tonra-render takes mono or stereo" };

    // Believe the header only as far as the file holds it.
    const juce::int64 claimed = std::max<juce::int64>(0, reader->lengthInSamples);
    juce::int64 held = claimed;
    // With a known data offset, the frames held are the bytes after it divided by the frame size:
    // stereo 16-bit is 4 bytes a frame, so 1,000,000 bytes hold 250,000 frames.
    if (header.dataOffset >= 0 && reader->bitsPerSample > 0)
    {
        const auto frameBytes = (juce::int64) reader->numChannels * (juce::int64) (reader->bitsPerSample / 8);
        const auto bytes = std::max<juce::int64>(0, (juce::int64) info.st_size - header.dataOffset);
        if (frameBytes > 0)
            held = std::min(claimed, bytes / frameBytes);
    }
    else if (header.container == "FLAC" || header.container == "Ogg")
    {
        // Decoding is capped at the announced length, so only a file shorter than its header can
        // lower `held`.
        const auto counted = header.container == "FLAC" ? countFlacFrames(file, claimed) : countVorbisFrames(file, claimed);
        // A decoder that cannot open the file returns −1, and the announced length is then kept.
        if (counted >= 0)
            held = std::min(claimed, counted);
    }
    else if (reader->bitsPerSample > 0)
    {
        // Not measured: at least no more frames than the file has bytes for.
        const auto frameBytes = (juce::int64) reader->numChannels * (juce::int64) (reader->bitsPerSample / 8);
        if (frameBytes > 0)
            held = std::min(claimed, (juce::int64) info.st_size / frameBytes);
    }

    // The limit is half the int range, 1,073,741,823 frames, since the buffer and the read call
    // take int lengths.
    if (held > std::numeric_limits<int>::max() / 2)
        return { Render::inputError, file.getFileName() + " is too long (more than "
                                         + number(std::numeric_limits<int>::max() / 2) + " frames)" };
    // A file shorter than its header is rendered as far as it goes, with a warning, not refused.
    if (held < claimed)
        audio.warnings.add(file.getFileName() + " is cut short: its header announces " + number(claimed)
                           + " frames, the file holds " + number(held) + "; rendering those " + number(held));

    const int length = (int) held;
    audio.sampleRate = rate;
    audio.samples.setSize((int) reader->numChannels, length);
    // A zero length skips the read and leaves an empty buffer at the file's channel count.
    if (length > 0 && !reader->read(&audio.samples, 0, length, 0, true, true))
        return { Render::inputError, "cannot read the audio of " + name };
    return { Render::ok, {} };
}
} // namespace AudioInput
} // namespace tonra
