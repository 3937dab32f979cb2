/*
 * Fills the grid one code at a time and, when the count or the end of the file is not as expected,
 * turns the number of codes read into a warning that names the place.
 */
#include "map_file.h"

#include <string>

#include "board.h"
#include "data_file.h"

namespace {

constexpr int kCodes = MAP_SIZE * MAP_SIZE;

std::string Cells(int count) {
    return std::to_string(count) + (count == 1 ? " cell" : " cells");
}

// The reads stopped at code `read` (counting from 0, row by row).
void WarnUnread(DataFile& file, int read) {
    // With 20 codes read, the failing one is row 1, column 5, and 225 - 20 - 1 = 204 follow it; a
    // file that simply ends there leaves 205.
    const int after = kCodes - read - 1;
    if (file.AtEnd()) {
        file.WarnOnce("the file ends after " + std::to_string(read) + " of the 225 codes; the " +
                      Cells(kCodes - read) + " after them keep the codes they had");
        return;
    }
    const std::string cell =
        "row " + std::to_string(read / MAP_SIZE) + ", column " + std::to_string(read % MAP_SIZE);
    file.WarnOnce(file.Quoted() + " where the code of " + cell + " is due " + file.NumberProblem() +
                  ": the map is read no further, and " +
                  (after ? "that cell and the " + Cells(after) + " after it keep the codes they had"
                         : "that cell keeps the code it had"));
}

}  // namespace

void ReadMapFile(const char* fileName, int32_t* grid) {
    DataFile file(fileName);
    int read = 0;
    while (read < kCodes && file.ReadInt(grid[Cell(read % MAP_SIZE, read / MAP_SIZE)])) ++read;
    if (read < kCodes) {
        WarnUnread(file, read);
    } else if (!file.AtEnd()) {
        file.WarnOnce(file.Quoted() +
                      " and everything after it are more than the 225 codes of a map; ignored");
    }
}
