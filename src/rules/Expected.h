#pragma once

// The one shape of a result that can fail: the value and the error together.

#include <QString>

#include <optional>

// What a function that can fail hands back: the value, or, when `error` is
// set, why there is none (the value is then left empty). `Error` tests true
// when something went wrong: a FileError (see FileResult), or by default
// the message in the program's words.
//
//     const Expected<RecordedShoes> read = readShoes(path);
//     if (read.error)
//         return read.error;
//     use(read.value);
//
// Where nothing is handed back but the error, the function returns the
// error alone: std::optional<QString>, nothing when all went well.
template <typename T, typename Error = std::optional<QString>>
struct Expected
{
    T value{};
    Error error{};
};
