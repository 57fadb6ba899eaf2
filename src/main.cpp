// quarnel: converts one ZEVO sample file into a RIFF WAVE file beside it.

#include "console.hpp"
#include "convert.hpp"
#include "files.hpp"
#include "names.hpp"

#include <optional>
#include <string>

using namespace quarnel;

int main(int argc, char* argv[])
{
    StdConsole console;
    if (argc < 2)
        return report(console, Failure::usage);

    const std::string in_name = input_name(argv[1]);
    std::optional<FileSource> in = open_input(in_name);
    if (!in)
        return report(console, Failure::cannot_open, in_name);

    const std::string out_name = output_name(in_name);
    std::optional<FileSink> out;
    if (const Failure f = create_output(out_name, *in, out); f != Failure::none)
        return report(console, f, out_name);

    return run(*in, *out, out_name, console);
}
