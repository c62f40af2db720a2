// The board files: the XML sliding-block description written by "save" and read by "load", and
// the plain list of cell values read by "dl".
//
// Both readers build the new board aside and take it over only when it is a whole board (n*n
// cells, each of 0 .. n*n-1 once): the solvers rely on that and would otherwise fail or search
// without end, and a bad file must not cost the user the board they had.
#include <fcntl.h>
#include <sys/stat.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <vector>

#include "tiletor/console/puzzle.h"

namespace
{

// Closes the file in every case; false when any write, the flush or the close failed.
bool WriteAndClose(const TiXmlDocument &document, FILE *file)
{
    bool written = document.SaveFile(file);
    written = fflush(file) == 0 && ferror(file) == 0 && written;
    return fclose(file) == 0 && written;
}

// The board goes to a temporary file beside the target, which replaces the target only once every
// byte is written: a full disk leaves the old board file as it was.
bool WriteWhole(const TiXmlDocument &document, const std::string &linkName)
{
    // A symbolic link keeps pointing at the file, which is what gets replaced.
    std::string fileName = linkName;
    struct stat link;
    if (lstat(linkName.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
    {
        char *real = realpath(linkName.c_str(), nullptr);
        if (real == nullptr)
        {
            // A link whose target has no path of its own (an unlinked or in-memory file, as
            // /proc/self/fd/N gives): nothing can be put beside it, so it is written through.
            FILE *file = fopen(linkName.c_str(), "w");
            return file != nullptr && WriteAndClose(document, file);
        }
        fileName = real;
        free(real);
    }
    // A device or FIFO is written to, never replaced by a regular file.
    struct stat status;
    if (stat(fileName.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
    {
        if (S_ISDIR(status.st_mode))
            return false;
        // Without a reader a FIFO would block the console for good: refuse it instead.
        int fd = open(fileName.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        {
            if (fd >= 0)
                close(fd);
            return false;
        }
        FILE *file = fdopen(fd, "w");
        if (file == nullptr)
            close(fd);
        return file != nullptr && WriteAndClose(document, file);
    }
    std::string::size_type slash = fileName.rfind('/');
    std::string directory = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
    std::string base = fileName.substr(directory.size());
    if (base.empty())
        return false;
    std::string pattern = directory + "." + base + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE *file = fdopen(fd, "w");
    if (file == nullptr)
    {
        close(fd);
        unlink(name.data());
        return false;
    }
    if (!WriteAndClose(document, file) || rename(name.data(), fileName.c_str()) != 0)
    {
        unlink(name.data());
        return false;
    }
    return true;
}

// Reads a leading decimal integer the way "%d" does (leading white space, optional sign, digits;
// the rest of the text is ignored). False when there is no number or it does not fit an int.
bool ScanInt(const char *text, int &value)
{
    char *end = nullptr;
    errno = 0;
    long v = strtol(text, &end, 10);
    if (end == text || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    value = int(v);
    return true;
}

// First tile number (1 .. size-1) not marked in `placed`, 0 when every tile is there.
uint32_t FirstMissingTile(const std::vector<bool> &placed)
{
    for (size_t t = 1; t < placed.size(); ++t)
        if (!placed[t])
            return uint32_t(t);
    return 0;
}

// The parser descends one call per nested element, so a file of many thousand nested elements
// would overflow the stack. A board file is three levels deep; this bounds the depth of `text`
// from above (markup inside comments, CDATA, processing instructions and quoted attribute values
// is skipped) so that such files are refused before parsing.
const int MAX_XML_DEPTH = 1000;

bool DepthWithinLimit(const std::string &text)
{
    int depth = 0;
    size_t i = 0;
    auto skipPast = [&](const char *end) {
        size_t at = text.find(end, i);
        i = at == std::string::npos ? text.size() : at + strlen(end);
    };
    while ((i = text.find('<', i)) != std::string::npos)
    {
        if (text.compare(i, 4, "<!--") == 0)
        {
            skipPast("-->");
        }
        else if (text.compare(i, 9, "<![CDATA[") == 0)
        {
            skipPast("]]>");
        }
        else if (text.compare(i, 2, "<?") == 0)
        {
            skipPast("?>");
        }
        else if (text.compare(i, 2, "<!") == 0)
        {
            skipPast(">");
        }
        else if (text.compare(i, 2, "</") == 0)
        {
            --depth;
            skipPast(">");
        }
        else
        {
            // an opening tag: find its end outside quoted values
            char quote = 0;
            char last = 0;
            for (++i; i < text.size(); ++i)
            {
                char c = text[i];
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    break;
                }
                last = c;
            }
            if (last != '/' && ++depth > MAX_XML_DEPTH)
                return false;
        }
    }
    return true;
}

FILE *OpenRegularFile(const std::string &fileName)
{
    // Asked before opening: opening a FIFO for reading waits for a writer.
    struct stat path;
    if (stat(fileName.c_str(), &path) != 0 || !S_ISREG(path.st_mode))
        return nullptr;
    FILE *file = fopen(fileName.c_str(), "r");
    if (file == nullptr)
        return nullptr;
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
    {
        fclose(file);
        return nullptr;
    }
    return file;
}

} // namespace

bool Puzzle::LoadXml(const std::string &fileName)
{
    // The parser sizes its buffer from the file length, which is meaningless for a directory or a
    // device: only regular files go to it.
    TiXmlDocument document;
    bool parsed = false;
    if (FILE *file = OpenRegularFile(fileName))
    {
        std::string text;
        char chunk[65536];
        for (size_t got; (got = fread(chunk, 1, sizeof chunk, file)) > 0;)
            text.append(chunk, got);
        // In its UTF-8 mode the parser steps over a multi-byte character by the length its
        // first byte announces, even past the end of the text, and then reads on beyond its
        // buffer. A board file is plain ASCII, which the legacy mode reads into the same tree one
        // byte at a time; only a UTF-8 byte-order mark, which that mode does not know, is
        // skipped here.
        const char *start = text.c_str();
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
            start += 3;
        parsed = !ferror(file) && DepthWithinLimit(text);
        fclose(file);
        if (parsed)
        {
            document.Parse(start, nullptr, TIXML_ENCODING_LEGACY);
            parsed = !document.Error();
        }
    }
    if (!parsed)
    {
        printf("Failed to load file: %s\n", fileName.c_str());
        return false;
    }
    if (ReadPuzzleXml(document))
        FindZero();
    return true;
}

bool Puzzle::ReadPuzzleXml(const TiXmlDocument &document)
{
    const TiXmlElement *root = document.FirstChildElement("SBPuzzle");
    if (root == nullptr)
        return false;
    const char *widthText = root->Attribute("Width");
    if (widthText == nullptr)
        return false;
    int width = 0;
    if (!ScanInt(widthText, width) || width < 1 || width > int(MAX_PUZZLE_SIZE))
    {
        printf("Failed to load from xml: Element 'SBPuzzle' has wrong attribute 'Width'");
        return false;
    }

    Puzzle board;
    board.n = uint32_t(width);
    board.tiles.assign(size_t(width) * width, 0);
    std::vector<bool> placed(board.tiles.size(), false);   // by tile number
    std::vector<bool> occupied(board.tiles.size(), false); // by cell

    int tile = 0;
    for (const TiXmlElement *piece = root->FirstChildElement("Piece"); piece != nullptr;
         piece = piece->NextSiblingElement("Piece"))
    {
        const char *caption = piece->Attribute("Caption");
        if (caption == nullptr)
        {
            printf("Failed to load from xml: Element 'Piece' has no attribute 'Caption'");
            return false;
        }
        if (!ScanInt(caption, tile) || tile < 1 || size_t(tile) >= board.tiles.size())
        {
            printf("Failed to load from xml: Element 'Piece' has wrong attribute 'Caption'");
            return false;
        }
        if (placed[tile])
        {
            printf("Failed to load from xml: tile %d appears twice", tile);
            return false;
        }
        const TiXmlElement *initial = piece->FirstChildElement("InitialPos");
        if (initial == nullptr)
        {
            printf("Failed to load from xml: Element 'Piece' %d has no element 'InitialPos'", tile);
            return false;
        }
        const char *lineText = initial->Attribute("Line");
        const char *colText = initial->Attribute("Col");
        if (lineText == nullptr || colText == nullptr)
        {
            printf("Failed to load from xml: Element 'InitialPos' of tile %d has no attribute '%s'", tile,
                   lineText == nullptr ? "Line" : "Col");
            return false;
        }
        // Line and Col each name a row and a column of the board: a pair like (1, -1) would
        // otherwise land on some other cell.
        int line = 0, col = 0;
        if (!ScanInt(lineText, line) || !ScanInt(colText, col) || line < 0 || col < 0 || line >= width || col >= width)
        {
            printf("Failed to load from xml: tile %d has wrong initial position", tile);
            return false;
        }
        size_t index = size_t(line) * width + size_t(col);
        if (occupied[index])
        {
            printf("Failed to load from xml: tiles %d and %d stand on one cell", int(board.tiles[index]), tile);
            return false;
        }
        board.tiles[index] = uint32_t(tile);
        occupied[index] = true;
        placed[tile] = true;
    }
    if (uint32_t missing = FirstMissingTile(placed))
    {
        printf("Failed to load from xml: tile %d is missing", int(missing));
        return false;
    }
    board.FindZero();
    *this = board;
    return true;
}

bool Puzzle::SaveXml(const std::string &fileName) const
{
    TiXmlDocument document;
    document.InsertEndChild(TiXmlDeclaration("1.0", "", ""));
    TiXmlElement rootTemplate("SBPuzzle");
    rootTemplate.SetAttribute("Width", int(n));
    rootTemplate.SetAttribute("Height", int(n));
    rootTemplate.SetAttribute("IndirectPushAllowed", "False");
    rootTemplate.SetAttribute("MultiDirectionalMoves", "False");
    rootTemplate.SetAttribute("CompactLines", "False");
    TiXmlNode *root = document.InsertEndChild(rootTemplate);
    if (root == nullptr)
        return false;

    TiXmlElement piece("Piece");
    piece.SetAttribute("Width", "1");
    piece.SetAttribute("Height", "1");
    piece.SetAttribute("Color", "-16777201");
    piece.SetAttribute("VSliding", "True");
    piece.SetAttribute("HSliding", "True");
    TiXmlElement initial("InitialPos");
    TiXmlElement goal("GoalPos");
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        if (tiles[i] == 0)
            continue;
        uint32_t row = 0, col = 0, goalRow = 0, goalCol = 0;
        PositionToCoord(uint32_t(i), row, col);
        PositionToCoord(GetGoalPosition(int32_t(tiles[i])), goalRow, goalCol);
        piece.SetAttribute("Caption", int(tiles[i]));
        piece.Clear();
        initial.SetAttribute("Line", int(row));
        initial.SetAttribute("Col", int(col));
        piece.InsertEndChild(initial);
        goal.SetAttribute("Line", int(goalRow));
        goal.SetAttribute("Col", int(goalCol));
        piece.InsertEndChild(goal);
        root->InsertEndChild(piece);
    }
    return WriteWhole(document, fileName);
}

bool Puzzle::LoadText(const std::string &fileName)
{
    // Only a regular file is a board: a directory would read as no numbers, a FIFO would block.
    struct stat info;
    std::ifstream file;
    if (stat(fileName.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        file.open(fileName);
    if (!file.is_open() || !file)
    {
        printf("Failed to load file: %s\n", fileName.c_str());
        return false;
    }
    // One value past the largest board is enough to know the file is too big.
    const size_t limit = size_t(MAX_PUZZLE_SIZE) * MAX_PUZZLE_SIZE;
    Puzzle board;
    uint32_t value;
    while (board.tiles.size() <= limit && file >> value)
        board.tiles.push_back(value);
    if (board.tiles.size() > limit)
    {
        std::cout << "Error - n must be <= " << MAX_PUZZLE_SIZE;
        return false;
    }
    size_t count = board.tiles.size();
    uint32_t side = 0;
    while (size_t(side + 1) * (side + 1) <= count)
        ++side;
    board.n = side;
    if (count == 0 || size_t(side) * side != count)
    {
        std::cout << "Error - board isn't n x n!";
        return false;
    }
    board.FindZero();
    if (!board.IsValidBoard())
    {
        std::cout << "Error - board must hold each of 0 ... n*n-1 once!";
        return false;
    }
    *this = board;
    return true;
}
