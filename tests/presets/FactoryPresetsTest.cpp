/*
 * Checks the factory presets built into the binary against a hand-kept table of every stored
 * value. One test reads the embedded zip and expects two folder entries followed by one .tnprs
 * file per table row. The other loads each row's preset through the Library helper. It compares
 * every parameter with the table, checks that parameters the files do not name get their defaults,
 * and checks that writing the loaded state back gives the shipped file's text.
 */
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

using namespace tonra;

using namespace presettest;

namespace
{
// The factory table: every value as stored, keys in the file's order.
const char* const parameterIds[] = { "CorrectionSpeed", "DryWet", "Fine", "FlattenNote", "Formant", "Key",
                                     "Link", "OutputGain", "Pitch", "PitchShiftingMode", "RealTime", "Scale",
                                     "Stereo", "TuneCorrection", "TuneState", "UnisonDetune", "UnisonStereo",
                                     "UnisonVoiceCount", "VibratoAmount", "VibratoAttack", "VibratoSpeed" };

// One factory preset: its file name without extension, and its 21 values in parameterIds order.
struct FactoryRow
{
    const char* name;
    // The size must match the number of entries in parameterIds, because the value loop reads
    // index i of both.
    const char* values[21];
};

// clang-format off
const FactoryRow factoryTable[] = {
    { "Chipmunk", { "19.9795", "100", "0", "C4", "12", "C", "1", "0", "12", "Transpose", "0", "Major", "0", "100", "0", "20", "100", "1", "0", "0", "7.98955" } },
    { "Vibrating Tail", { "19.9795", "100", "0", "C4", "0", "C", "0", "0", "0", "Transpose", "0", "Major", "0", "100", "0", "20", "100", "1", "60.4755", "2039.08", "3.30037" } },
    { "RADIOHEARS", { "9.0236", "66.4253", "0", "C4", "-0.595198", "C", "0", "0", "12", "Transpose", "0", "Chromatic", "-33.8346", "74.0224", "1", "25.3856", "96.16", "4", "18.4", "1024", "7.98955" } },
    { "FLGN", { "9.0236", "100", "0", "C4", "-4.2048", "C", "0", "0", "-12", "Flatten", "0", "Chromatic", "-19.218", "49.312", "1", "4.48047", "61.2756", "3", "16.16", "2752", "7.98955" } },
    { "Chorus-like", { "19.9795", "70.1163", "0", "C4", "0", "C", "0", "-2.34306", "0", "Transpose", "0", "Major", "0", "100", "0", "100", "100", "7", "100", "654.8", "8.49199" } },
    { "Higher Fifth", { "19.9795", "39.9799", "0", "C4", "-2", "C", "0", "0", "7", "Transpose", "0", "Major", "180", "100", "0", "20", "100", "1", "0", "0", "7.98955" } },
    { "Flat Harmony", { "19.9795", "30.3957", "0", "C4", "0", "C", "0", "0", "0", "Flatten", "0", "Major", "0", "100", "0", "40.6544", "100", "5", "0", "0", "7.98955" } },
    { "Deep Unison", { "1.82587", "70.1263", "0", "C4", "-1.00217", "C", "0", "0", "0", "Transpose", "0", "Chromatic", "0", "100", "1", "69.7386", "100", "9", "100", "1189.01", "3.61874" } },
    { "KIMCHI", { "19.9795", "100", "0", "C4", "5.52959", "C", "0", "0", "12", "Transpose", "0", "Chromatic", "-9.47368", "10.0288", "1", "20", "76.96", "2", "68.16", "2432", "7.98955" } },
    { "A 440", { "19.9795", "100", "0", "A4", "0", "C", "0", "0", "0", "Flatten", "0", "Major", "0", "100", "0", "20", "100", "1", "0", "0", "7.98955" } },
    { "TUNED DOUBLER", { "5.45418", "49.769", "0", "C4", "0", "C", "0", "-3", "0", "Transpose", "0", "Chromatic", "180", "100", "1", "20", "100", "1", "50", "0", "1.00099" } },
    { "Phasy", { "19.9795", "100", "0", "C4", "0", "C", "0", "0", "0", "Transpose", "1", "Major", "0", "100", "0", "1.73466", "100", "10", "24.5326", "0", "2.58714" } },
    { "Whispering Souls", { "19.9795", "35.1704", "0", "C4", "-12", "C", "0", "0", "0", "Transpose", "0", "Major", "-180", "100", "0", "60.3964", "100", "3", "0", "0", "7.98955" } },
    { "Stereoizer", { "19.9795", "100", "0", "C4", "0", "C", "0", "0", "0", "Transpose", "0", "Major", "178.786", "100", "0", "20", "100", "1", "0", "0", "7.98955" } },
    { "Fast Correction", { "1.32893", "100", "0", "C4", "0", "C", "0", "0", "0", "Transpose", "0", "Natural Minor", "0", "100", "1", "20", "100", "1", "0", "0", "7.98955" } },
    { "Lower Fifth Choir", { "19.9795", "54.7769", "0", "C4", "-2.074", "C", "0", "0", "-5", "Transpose", "0", "Major", "0", "100", "0", "23.4246", "100", "10", "60.4024", "2681.88", "4.05624" } },
    { "Quant & Vib", { "2.01554", "100", "0", "C4", "0", "C", "0", "0", "0", "Transpose", "0", "Chromatic", "0", "100", "1", "20", "100", "1", "100", "1975.86", "5.38698" } },
    { "Lower Voice", { "19.9795", "49.6835", "0", "C4", "-12", "C", "0", "-2", "-12", "Transpose", "0", "Major", "180", "100", "0", "20", "100", "1", "0", "0", "7.98955" } },
    { "Vibrato", { "19.9795", "100", "0", "C4", "0", "C", "0", "0", "0", "Transpose", "0", "Major", "0", "100", "0", "20", "100", "1", "50.3683", "0", "7.43128" } },
    { "Colossus", { "19.9795", "100", "0", "C4", "-12", "C", "1", "0", "-12", "Transpose", "0", "Major", "0", "100", "0", "20", "100", "1", "0", "0", "7.98955" } },
    { "WINEEERIE", { "9.02307", "73.3032", "0", "C4", "-1.82399", "C", "0", "0", "-12", "Transpose", "0", "Chromatic", "-43.0376", "62.6176", "0", "24.752", "86.88", "4", "16.16", "2752", "7.98955" } },
    { "SuperModel", { "9.02307", "66.4253", "0", "C4", "3.3984", "C", "0", "0", "0", "Transpose", "0", "Chromatic", "52.782", "62.6176", "1", "24.752", "86.88", "5", "16.16", "2144", "7.98955" } },
};
// clang-format on
} // namespace

TEST(FactoryArchive, HoldsThePresetsFolderThenTheFactoryPackThenItsPresets)
{
    juce::MemoryInputStream stream(TonraFactoryData::FactoryPresets_zip,
                                   size_t(TonraFactoryData::FactoryPresets_zipSize), false);
    juce::ZipFile zip(stream);
    // 24 entries means the two folder entries plus the 22 table rows.
    ASSERT_EQ(zip.getNumEntries(), 24);
    EXPECT_EQ(zip.getEntry(0)->filename, "Presets/");
    EXPECT_EQ(zip.getEntry(1)->filename, "Presets/Factory/");

    juce::StringArray files;
    for (int i = 2; i < zip.getNumEntries(); ++i)
        files.add(zip.getEntry(i)->filename);
    juce::StringArray expected;
    for (const auto& row : factoryTable)
        expected.add(juce::String("Presets/Factory/") + row.name + ".tnprs");
    // Both lists are sorted case-sensitively, so the order of presets in the archive is not
    // tested, only the set of names.
    files.sort(false);
    expected.sort(false);
    EXPECT_EQ(files, expected);
}

TEST(FactoryPresets, LoadExactlyTheTableValuesAndRewriteToTheSameFile)
{
    ScopedFolders folders;
    Library library;
    auto* parameters = library.processor.getParameters();

    for (const auto& row : factoryTable)
    {
        SCOPED_TRACE(row.name);
        // The library lists preset names in upper case, so the table name is converted before the
        // lookup.
        auto* preset = library.find(juce::String(row.name).toUpperCase(), Preset::Kind::Archived);
        ASSERT_NE(preset, nullptr);
        ASSERT_TRUE(library.manager->setPreset(preset));

        const auto& state = library.processor.state;
        // Every parameter has a child in the state, including those added later that the preset
        // does not name.
        ASSERT_EQ(state.getNumChildren(), TonraParam::Count);
        for (int i = 0; i < 21; ++i)
        {
            const juce::String id = parameterIds[i];
            const auto* p = dynamic_cast<Parameter*>(parameters->getParameter(id.toStdString()));
            ASSERT_NE(p, nullptr);
            const auto value = valueOf(state, id);
            // Named-integer parameters are stored as an index, so the truncated index is turned
            // back into its name (for example "Major" or "C4") before comparing with the table.
            // Other values are compared as the text of the stored number.
            if (p->hasFlag(NamedInteger))
                EXPECT_EQ(p->stringFromValue(float(int(value))), row.values[i]) << id;
            else
                EXPECT_EQ(value.toString(), row.values[i]) << id;
        }

        // The parameters added since name none of them: they load at their defaults.
        for (int index = TonraParam::Reference; index < TonraParam::Count; ++index)
        {
            const auto* p = parameters->getDSPParameter(index);
            EXPECT_EQ(float(valueOf(state, juce::String(p->id))), p->defaultValue) << p->id;
        }

        // The library writes a loaded factory preset back byte for byte, with
        // the later parameters at their defaults added.
        PresetParser parser;
        int added = 0;
        // withoutLaterDefaults strips the entries for the later parameters from the written text
        // and counts them in `added`, leaving text to compare with the archive file.
        EXPECT_EQ(withoutLaterDefaults(parser.presetFromValueTree(state, parameters, {})->toString(), &added),
                  factoryFileText(juce::String(row.name) + ".tnprs"));
        // One entry is added for each parameter from Reference up to Count, none more and none
        // fewer.
        EXPECT_EQ(added, TonraParam::Count - TonraParam::Reference);
    }
}
