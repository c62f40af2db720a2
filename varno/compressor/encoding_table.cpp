/*
 * Holds the constant table that ties each encoding to its name, file tag, CNF writers, decoder
 * family and query file prefixes, and the lookups over it. The tag macros feed both the prefix
 * strings and the table rows, so a tag is spelled once. Both lookups and the name list walk the
 * view that sEncoding_Table returns, and the lookups hand out pointers into the static array,
 * which callers neither free nor outlive.
 */
#include "varno/compressor/encoding_table.h"

namespace sVarno
{

// The query files of the compressor are these two stems, a dot and the encoding's tag.
#define sCNF_STEM "compress/makespan_compression_input."
#define sOUTPUT_STEM "compress/makespan_compression_output."

// Tags and stems are macros because adjacent string literals join at compile time: sCNF_STEM
// sINVERSE_TAG becomes "compress/makespan_compression_input.inv". A std::string constant could not
// be joined this way.
#define sINVERSE_TAG "inv"
#define sADVANCED_TAG "adv"
#define sDIFFERENTIAL_TAG "dif"
#define sBIJECTION_TAG "bij"
#define sHEURISTIC_DIFFERENTIAL_TAG "hdif"
#define sHEURISTIC_BIJECTION_TAG "hbij"
#define sPUZZLE_TAG "puz"
#define sCOMPACT_TAG "cmp"

typedef sMultirobotSolutionCompressor C;
typedef sCompressorSetup S;

// These strings are built during static initialization, so a static initializer in another source
// file may run before they have their text. The table stores only their addresses, which are valid
// from the start.
const std::string S::CNF_INVERSE_FILENAME_PREFIX = sCNF_STEM sINVERSE_TAG;
const std::string S::OUTPUT_INVERSE_FILENAME_PREFIX = sOUTPUT_STEM sINVERSE_TAG;
const std::string S::CNF_ADVANCED_FILENAME_PREFIX = sCNF_STEM sADVANCED_TAG;
const std::string S::OUTPUT_ADVANCED_FILENAME_PREFIX = sOUTPUT_STEM sADVANCED_TAG;
const std::string S::CNF_DIFFERENTIAL_FILENAME_PREFIX = sCNF_STEM sDIFFERENTIAL_TAG;
const std::string S::OUTPUT_DIFFERENTIAL_FILENAME_PREFIX = sOUTPUT_STEM sDIFFERENTIAL_TAG;
const std::string S::CNF_BIJECTION_FILENAME_PREFIX = sCNF_STEM sBIJECTION_TAG;
const std::string S::OUTPUT_BIJECTION_FILENAME_PREFIX = sOUTPUT_STEM sBIJECTION_TAG;
const std::string S::CNF_HEURISTIC_DIFFERENTIAL_FILENAME_PREFIX = sCNF_STEM sHEURISTIC_DIFFERENTIAL_TAG;
const std::string S::OUTPUT_HEURISTIC_DIFFERENTIAL_FILENAME_PREFIX = sOUTPUT_STEM sHEURISTIC_DIFFERENTIAL_TAG;
const std::string S::CNF_HEURISTIC_BIJECTION_FILENAME_PREFIX = sCNF_STEM sHEURISTIC_BIJECTION_TAG;
const std::string S::OUTPUT_HEURISTIC_BIJECTION_FILENAME_PREFIX = sOUTPUT_STEM sHEURISTIC_BIJECTION_TAG;

namespace
{

typedef sMultirobotInstance I;

// Rows are filled by position in the field order of sEncodingEntry. The two prefixes share a type,
// as do name and tag, so swapping them would still compile. Rows without a compressor value carry
// nullptr prefixes; test is_Compressible before dereferencing them.
const sEncodingEntry ENCODINGS[] = {
    {C::ENCODING_INVERSE, "inverse", sINVERSE_TAG, &I::to_File_InverseCNFsat, &I::to_Stream_InverseCNFsat,
     sDECODER_TRANSITION_ACTION, &C::CNF_INVERSE_FILENAME_PREFIX, &C::OUTPUT_INVERSE_FILENAME_PREFIX},
    {C::ENCODING_ADVANCED, "advanced", sADVANCED_TAG, &I::to_File_AdvancedCNFsat, &I::to_Stream_AdvancedCNFsat,
     sDECODER_TRANSITION_ACTION, &C::CNF_ADVANCED_FILENAME_PREFIX, &C::OUTPUT_ADVANCED_FILENAME_PREFIX},
    {C::ENCODING_DIFFERENTIAL, "differential", sDIFFERENTIAL_TAG, &I::to_File_DifferentialCNFsat,
     &I::to_Stream_DifferentialCNFsat, sDECODER_ROBOT_LOCATION, &C::CNF_DIFFERENTIAL_FILENAME_PREFIX,
     &C::OUTPUT_DIFFERENTIAL_FILENAME_PREFIX},
    {C::ENCODING_BIJECTION, "bijection", sBIJECTION_TAG, &I::to_File_BijectionCNFsat, &I::to_Stream_BijectionCNFsat,
     sDECODER_ROBOT_LOCATION, &C::CNF_BIJECTION_FILENAME_PREFIX, &C::OUTPUT_BIJECTION_FILENAME_PREFIX},
    {C::ENCODING_HEURISTIC_DIFFERENTIAL, "heuristic-differential", sHEURISTIC_DIFFERENTIAL_TAG,
     &I::to_File_HeuristicDifferentialCNFsat, &I::to_Stream_HeuristicDifferentialCNFsat, sDECODER_ROBOT_LOCATION,
     &C::CNF_HEURISTIC_DIFFERENTIAL_FILENAME_PREFIX, &C::OUTPUT_HEURISTIC_DIFFERENTIAL_FILENAME_PREFIX},
    {C::ENCODING_HEURISTIC_BIJECTION, "heuristic-bijection", sHEURISTIC_BIJECTION_TAG,
     &I::to_File_HeuristicBijectionCNFsat, &I::to_Stream_HeuristicBijectionCNFsat, sDECODER_ROBOT_LOCATION,
     &C::CNF_HEURISTIC_BIJECTION_FILENAME_PREFIX, &C::OUTPUT_HEURISTIC_BIJECTION_FILENAME_PREFIX},
    {sEncodingEntry::NO_COMPRESSOR_ENCODING, "puzzle", sPUZZLE_TAG, &I::to_File_PuzzleCNFsat,
     &I::to_Stream_PuzzleCNFsat, sDECODER_NONE, nullptr, nullptr},
    // Whole-instance queries only (compact.h): its own decoder, not the compressor's windows.
    {sEncodingEntry::NO_COMPRESSOR_ENCODING, "compact", sCOMPACT_TAG, &I::to_File_CompactCNFsat,
     &I::to_Stream_CompactCNFsat, sDECODER_NONE, nullptr, nullptr},
};

} // namespace

// The count comes from the array itself, so a new row is picked up by every loop without another
// edit.
sEncodingTable sEncoding_Table(void) { return sEncodingTable{ENCODINGS, sizeof ENCODINGS / sizeof ENCODINGS[0]}; }

const sEncodingEntry *sFind_Encoding(const std::string &name)
{
    for (const sEncodingEntry &entry : sEncoding_Table())
    {
        // Compares the whole text, case included; the first match wins, so a second row with the
        // same name would never be found.
        if (name == entry.m_name)
        {
            return &entry;
        }
    }
    return nullptr;
}

const sEncodingEntry *sFind_Encoding(sMultirobotSolutionCompressor::Encoding encoding)
{
    for (const sEncodingEntry &entry : sEncoding_Table())
    {
        // The puzzle and compact rows share the value -1, so the is_Compressible test keeps an
        // Encoding cast from -1 from matching one of them.
        if (entry.is_Compressible() && entry.m_encoding == int(encoding))
        {
            return &entry;
        }
    }
    return nullptr;
}

std::string sEncoding_Names(bool compressible)
{
    std::string names;
    for (const sEncodingEntry &entry : sEncoding_Table())
    {
        if (compressible && !entry.is_Compressible())
        {
            continue;
        }
        // The separator goes before every name but the first, so the list has no leading or
        // trailing comma: "inverse", then "inverse, advanced".
        names += (names.empty() ? "" : ", ") + std::string(entry.m_name);
    }
    return names;
}

} // namespace sVarno
