/*
 * Sends the CNF formula of a chosen encoding to standard output or to a named file, and leaves the
 * building of the formula to the matching stream writer. The screen forms are plain forwards that
 * return nothing. The file forms go through write_CNFFile, which takes the stream writer as a
 * member pointer, checks the context, opens the file, writes and closes, and turns the first step
 * that reports a failure into a result code. The encoding context belongs to the caller and is
 * changed on the way: the stream writers set up its identifier families and, for some encodings,
 * switch its generator.
 */
#include "varno/core/instance.h"
#include "varno/core/output.h"

#include "varno/core/types.h"
#include "varno/encodings/context.h"

namespace sVarno
{

/*----------------------------------------------------------------------------*/
// Screen forms: the stream writers on standard output.

void sMultirobotInstance::to_Screen_InverseCNFsat(sMultirobotEncodingContext_CNFsat &encoding_context,
                                                  const std::string &indent, bool names) const
{
    // No readiness test is made here. The stream writer makes its own and returns without writing,
    // so an unready context gives neither output nor an error.
    to_Stream_InverseCNFsat(sGet_Output(), encoding_context, indent, names);
}

void sMultirobotInstance::to_Screen_AdvancedCNFsat(sMultirobotEncodingContext_CNFsat &encoding_context,
                                                   const std::string &indent, bool names) const
{
    // The stream writer switches the caller's context to the advanced generator, and nothing in
    // this call switches it back.
    to_Stream_AdvancedCNFsat(sGet_Output(), encoding_context, indent, names);
}

void sMultirobotInstance::to_Screen_DifferentialCNFsat(sMultirobotEncodingContext_CNFsat &encoding_context,
                                                       const std::string &indent, bool names) const
{
    // The generator is used as the context has it: with advanced mode already on, this writes the
    // bijection encoding.
    to_Stream_DifferentialCNFsat(sGet_Output(), encoding_context, indent, names);
}

void sMultirobotInstance::to_Screen_BijectionCNFsat(sMultirobotEncodingContext_CNFsat &encoding_context,
                                                    const std::string &indent, bool names) const
{
    to_Stream_BijectionCNFsat(sGet_Output(), encoding_context, indent, names);
}

void sMultirobotInstance::to_Screen_HeuristicDifferentialCNFsat(sMultirobotEncodingContext_CNFsat &encoding_context,
                                                                const std::string &indent, bool names) const
{
    // With 5 layers, a robot at layer 2 is ruled out of a vertex 3 steps from its start (3 > 2) or
    // 4 steps from its goal (4 > 5 - 2).
    to_Stream_HeuristicDifferentialCNFsat(sGet_Output(), encoding_context, indent, names);
}

void sMultirobotInstance::to_Screen_HeuristicBijectionCNFsat(sMultirobotEncodingContext_CNFsat &encoding_context,
                                                             const std::string &indent, bool names) const
{
    to_Stream_HeuristicBijectionCNFsat(sGet_Output(), encoding_context, indent, names);
}

void sMultirobotInstance::to_Screen_PuzzleCNFsat(sMultirobotEncodingContext_CNFsat &encoding_context,
                                                 const std::string &indent, bool names) const
{
    // The stream writer switches the generator before it tests the context, so even an unready
    // context that yields no output ends up switched.
    to_Stream_PuzzleCNFsat(sGet_Output(), encoding_context, indent, names);
}

/*----------------------------------------------------------------------------*/
// File forms: nothing is created when the file cannot be opened, or when the context cannot
// take a formula (a file of no layers would be read as a trivially satisfiable formula).

namespace
{

// The signature shared by the stream writers, which lets one function do the file handling for
// every encoding. A new encoding needs a const stream writer of exactly this shape to be usable
// here.
typedef void (sMultirobotInstance::*CNFStreamWriter)(FILE *, sMultirobotEncodingContext_CNFsat &, const std::string &,
                                                     bool) const;

int write_CNFFile(const sMultirobotInstance &instance, CNFStreamWriter stream_writer, const std::string &filename,
                  sMultirobotEncodingContext_CNFsat &encoding_context, const std::string &indent, bool names)
{
    // Tested before fopen because mode "w" empties an existing file: an unready context leaves an
    // earlier formula of that name untouched.
    if (!encoding_context.is_Ready())
    {
        return sINSTANCE_CNF_LAYER_ERROR;
    }
    // From here on an existing file of that name has lost its contents, whatever the later steps
    // return.
    FILE *output = fopen(filename.c_str(), "w");
    if (output == nullptr)
    {
        return sINSTANCE_CNF_OPEN_ERROR;
    }
    // Through the member pointer the call still goes through the virtual table.
    (instance.*stream_writer)(output, encoding_context, indent, names);
    // The stream writer returns void, so a failed write can only be reported here. Buffered data
    // may reach the file as late as the close, so success cannot be claimed before it.
    if (!sClose_Written(output))
    {
        return sINSTANCE_WRITE_ERROR;
    }
    return sRESULT_SUCCESS;
}

} // namespace

int sMultirobotInstance::to_File_InverseCNFsat(const std::string &filename,
                                               sMultirobotEncodingContext_CNFsat &encoding_context,
                                               const std::string &indent, bool names) const
{
    return write_CNFFile(*this, &sMultirobotInstance::to_Stream_InverseCNFsat, filename, encoding_context, indent,
                         names);
}

// On an unready context the layer error is returned before the stream writer runs, so here, unlike
// in the screen form, the generator is not switched.
int sMultirobotInstance::to_File_AdvancedCNFsat(const std::string &filename,
                                                sMultirobotEncodingContext_CNFsat &encoding_context,
                                                const std::string &indent, bool names) const
{
    return write_CNFFile(*this, &sMultirobotInstance::to_Stream_AdvancedCNFsat, filename, encoding_context, indent,
                         names);
}

int sMultirobotInstance::to_File_DifferentialCNFsat(const std::string &filename,
                                                    sMultirobotEncodingContext_CNFsat &encoding_context,
                                                    const std::string &indent, bool names) const
{
    return write_CNFFile(*this, &sMultirobotInstance::to_Stream_DifferentialCNFsat, filename, encoding_context, indent,
                         names);
}

int sMultirobotInstance::to_File_BijectionCNFsat(const std::string &filename,
                                                 sMultirobotEncodingContext_CNFsat &encoding_context,
                                                 const std::string &indent, bool names) const
{
    return write_CNFFile(*this, &sMultirobotInstance::to_Stream_BijectionCNFsat, filename, encoding_context, indent,
                         names);
}

int sMultirobotInstance::to_File_HeuristicDifferentialCNFsat(const std::string &filename,
                                                             sMultirobotEncodingContext_CNFsat &encoding_context,
                                                             const std::string &indent, bool names) const
{
    return write_CNFFile(*this, &sMultirobotInstance::to_Stream_HeuristicDifferentialCNFsat, filename, encoding_context,
                         indent, names);
}

int sMultirobotInstance::to_File_HeuristicBijectionCNFsat(const std::string &filename,
                                                          sMultirobotEncodingContext_CNFsat &encoding_context,
                                                          const std::string &indent, bool names) const
{
    return write_CNFFile(*this, &sMultirobotInstance::to_Stream_HeuristicBijectionCNFsat, filename, encoding_context,
                         indent, names);
}

int sMultirobotInstance::to_File_PuzzleCNFsat(const std::string &filename,
                                              sMultirobotEncodingContext_CNFsat &encoding_context,
                                              const std::string &indent, bool names) const
{
    return write_CNFFile(*this, &sMultirobotInstance::to_Stream_PuzzleCNFsat, filename, encoding_context, indent,
                         names);
}

} // namespace sVarno
