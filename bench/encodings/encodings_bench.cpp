// Writing speed of the inverse, advanced, differential and bijection encodings on a 16 x 16
// grid with 20 robots at 16 layers, against a plain buffered write of the same bytes to the
// same kind of file. Usage: varno_encodings_bench [repetitions]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "varno/core/instance.h"
#include "varno/core/types.h"
#include "varno/encodings/context.h"

using namespace sVarno;

namespace
{

// Compile-time sizes shared by make_Instance and main; starts and goals take separate cells, so 2
// * ROBOTS must not exceed GRID * GRID (here 40 of 256).
const int GRID = 16;
const int ROBOTS = 20;
const int LAYERS = 16;

// Builds the grid with vertex y * GRID + x for cell (x, y), shuffles the cell numbers, then takes
// starts and goals from the front of the shuffled list.
sMultirobotInstance make_Instance(void)
{
    sUndirectedGraph grid;
    grid.add_Vertices(GRID * GRID);
    for (int y = 0; y < GRID; ++y)
        for (int x = 0; x < GRID; ++x)
        {
            // Linking just the right and lower neighbour adds each undirected edge once: 2 * 16 *
            // 15 = 480 edges.
            if (x + 1 < GRID)
                grid.add_Edge(y * GRID + x, y * GRID + x + 1);
            if (y + 1 < GRID)
                grid.add_Edge(y * GRID + x, (y + 1) * GRID + x);
        }
    // A fixed shuffle: the same instance in every run.
    std::vector<int> cells;
    for (int v = 0; v < GRID * GRID; ++v)
        cells.push_back(v);
    unsigned state = 16;
    for (int i = GRID * GRID - 1; i > 0; --i)
    {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on platforms with a
        // 32-bit unsigned. The index comes from the upper bits, as the low bits of such a
        // generator repeat quickly, and the remainder keeps it in 0..i.
        state = state * 1103515245u + 12345u;
        std::swap(cells[i], cells[(state >> 16) % static_cast<unsigned>(i + 1)]);
    }
    sRobotArrangement initial(GRID * GRID, ROBOTS), goal(GRID * GRID, ROBOTS);
    for (int r = 1; r <= ROBOTS; ++r)
    {
        // Robots count from 1 and cells from 0: robot 1 goes from cells[0] to cells[20], robot 20
        // from cells[19] to cells[39]. No start is also a goal.
        initial.place_Robot(r, cells[r - 1]);
        goal.place_Robot(r, cells[ROBOTS + r - 1]);
    }
    return sMultirobotInstance(grid, initial, goal);
}

typedef void (sMultirobotInstance::*StreamWriter)(FILE *, sMultirobotEncodingContext_CNFsat &, const std::string &,
                                                  bool) const;

struct Encoding
{
    const char *name;
    StreamWriter writer;
};

// Reads the clause count from the DIMACS header and skips the variable count: "c x\np cnf 12 34"
// gives 34. The leading newline in the pattern means the header is found only after an earlier
// line; without a match the result is 0.
long count_Clauses(const std::string &text)
{
    size_t p = text.find("\np cnf ");
    long clauses = 0;
    if (p != std::string::npos)
        sscanf(text.c_str() + p + 1, "p cnf %*d %ld", &clauses);
    return clauses;
}

} // namespace

int main(int argc, char **argv)
{
    // Text that is not a number becomes 0 in atoi and is raised to 1, so the timing loop runs at
    // least once.
    int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    sMultirobotInstance instance = make_Instance();
    const Encoding encodings[] = {
        {"inverse", &sMultirobotInstance::to_Stream_InverseCNFsat},
        {"advanced", &sMultirobotInstance::to_Stream_AdvancedCNFsat},
        {"differential", &sMultirobotInstance::to_Stream_DifferentialCNFsat},
        {"bijection", &sMultirobotInstance::to_Stream_BijectionCNFsat},
    };

    printf("%d x %d grid, %d robots, %d layers, best of %d\n", GRID, GRID, ROBOTS, LAYERS, repetitions);
    printf("%-13s %12s %10s %10s %12s %12s %10s %7s\n", "encoding", "bytes", "clauses", "seconds", "MB/s", "clauses/s",
           "plain s", "ratio");
    for (const Encoding &encoding : encodings)
    {
        // The bytes themselves, for the plain write.
        char *buffer = nullptr;
        size_t size = 0;
        // The stream sets buffer and size reliably only on a flush or close, hence the fclose
        // before text is built. The memory then belongs to the caller, who frees it.
        FILE *memory = open_memstream(&buffer, &size);
        {
            sMultirobotEncodingContext_CNFsat context(LAYERS);
            (instance.*encoding.writer)(memory, context, "", false);
        }
        fclose(memory);
        std::string text(buffer, size);
        free(buffer);

        double best_encoding = 1e30, best_plain = 1e30;
        for (int r = 0; r < repetitions; ++r)
        {
            FILE *file = tmpfile();
            if (file == nullptr)
                return 1;
            // Opening and closing the file stay outside the measured span. Building a fresh
            // context is inside it, and so is the fflush, without which the bytes left in the
            // stdio buffer would not be counted.
            double start = sGet_WC_Seconds();
            sMultirobotEncodingContext_CNFsat context(LAYERS);
            (instance.*encoding.writer)(file, context, "", false);
            fflush(file);
            best_encoding = std::min(best_encoding, sGet_WC_Seconds() - start);
            fclose(file);

            file = tmpfile();
            if (file == nullptr)
                return 1;
            // The same clock and the same final fflush as above keep the two times comparable. A
            // 10000-byte text goes out as 4096, 4096 and 1808 bytes.
            start = sGet_WC_Seconds();
            // Plain buffered write: the same bytes through stdio in 4 KiB pieces.
            for (size_t offset = 0; offset < text.size(); offset += 4096)
                fwrite(text.data() + offset, 1, std::min<size_t>(4096, text.size() - offset), file);
            fflush(file);
            best_plain = std::min(best_plain, sGet_WC_Seconds() - start);
            fclose(file);
        }
        long clauses = count_Clauses(text);
        // MB here means 10^6 bytes. The last column divides the encoder's best time by the plain
        // write's best, so 3.0 means the encoding takes three times as long as writing its bytes.
        printf("%-13s %12zu %10ld %10.3f %12.1f %12.0f %10.3f %7.1f\n", encoding.name, text.size(), clauses,
               best_encoding, text.size() / best_encoding / 1e6, clauses / best_encoding, best_plain,
               best_encoding / best_plain);
    }
    return 0;
}
