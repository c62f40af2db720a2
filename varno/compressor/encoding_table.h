/*
 * The encodings in one table: every other place that needs an encoding's name, file tag,
 * writer or decoder reads its row here, so adding an encoding is adding a row.
 *
 *   sEncodingEntry                     one row: compressor value (or none), the name varno-tool
 *                                      spells, file tag, file and stream writers, decoder family
 *   sEncoding_Table()                  every row (the six of the compressor, then puzzle and compact)
 *   sFind_Encoding(name)               the row of that name; nullptr for an unknown name
 *   sFind_Encoding(encoding)           the row of a compressor value; nullptr for a value none
 *                                      of the six
 *   sEncoding_Names(compressible)      the names joined by ", " (only the compressor's six when
 *                                      compressible), for a message that lists the choices
 *
 * Rows are looked up by name or value, never by position.
 */
#ifndef VARNO_COMPRESSOR_ENCODING_TABLE_H
#define VARNO_COMPRESSOR_ENCODING_TABLE_H

#include "varno/compressor/compressor.h"

#include <cstddef>
#include <string>

namespace sVarno
{

enum sDecoderFamily : int
{
    // Not read back by the compressor (the puzzle encoding).
    sDECODER_NONE,
    // Per-vertex action families "transition_action-<v>": inverse, advanced.
    sDECODER_TRANSITION_ACTION,
    // Robot locations "robot_location": the four differential forms.
    sDECODER_ROBOT_LOCATION
};

struct sEncodingEntry
{
    typedef int (sMultirobotInstance::*FileWriter)(const std::string &, sMultirobotEncodingContext_CNFsat &,
                                                   const std::string &, bool) const;
    typedef void (sMultirobotInstance::*StreamWriter)(FILE *, sMultirobotEncodingContext_CNFsat &, const std::string &,
                                                      bool) const;

    static const int NO_COMPRESSOR_ENCODING = -1;

    // A sMultirobotSolutionCompressor::Encoding value, or NO_COMPRESSOR_ENCODING.
    int m_encoding;
    const char *m_name;
    const char *m_tag;
    FileWriter m_file_Writer;
    StreamWriter m_stream_Writer;
    sDecoderFamily m_decoder;
    // The compressor's query file prefixes; nullptr where the compressor does not use the row.
    const std::string *m_cnf_Prefix;
    const std::string *m_output_Prefix;

    bool is_Compressible(void) const { return m_encoding != NO_COMPRESSOR_ENCODING; }
    sMultirobotSolutionCompressor::Encoding get_Encoding(void) const
    {
        return sMultirobotSolutionCompressor::Encoding(m_encoding);
    }
};

struct sEncodingTable
{
    const sEncodingEntry *m_entries;
    size_t m_count;

    const sEncodingEntry *begin(void) const { return m_entries; }
    const sEncodingEntry *end(void) const { return m_entries + m_count; }
};

sEncodingTable sEncoding_Table(void);
const sEncodingEntry *sFind_Encoding(const std::string &name);
const sEncodingEntry *sFind_Encoding(sMultirobotSolutionCompressor::Encoding encoding);
std::string sEncoding_Names(bool compressible);

} // namespace sVarno

#endif
