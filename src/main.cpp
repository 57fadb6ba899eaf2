// quarnel: converts one ZEVO sample file into a RIFF WAVE file beside it.

#include "console.hpp"
#include "convert.hpp"
#include "failure.hpp"
#include "files.hpp"
#include "lookup.hpp"
#include "names.hpp"
#include "platform.hpp"
#include "std_console.hpp"

#include <optional>
#include <string>
#include <vector>

using namespace quarnel;

namespace {

// The program's run from its command line: forms the names from the first
// argument, opens both files, converts and reports.
int run_program(const std::vector<std::string>& args)
{
    prepare_process();
    StdConsole console;
    if (args.size() < 2)
        return report(console, Failure::usage);

    const std::string in_name = input_name(args[1]);
    const std::string out_name = output_name(in_name);
    NameLookup lookup;

    std::optional<InputFile> in;
    if (const std::optional<Failure> f = open_input(in_name, lookup, in))
        return report(console, *f, in_name);

    std::optional<FileSink> out;
    if (const std::optional<Failure> f = create_output(out_name, lookup, *in, out))
        return report(console, *f, out_name);

    return convert_and_report(in->source, *out, out_name, console);
}

} // namespace

// Windows hands over the command line in UTF-16, so that names outside
// the system's code page arrive intact.
#ifdef _WIN32
int wmain(int argc, wchar_t* argv[])
#else
int main(int argc, char* argv[])
#endif
{
    return run_program(arguments(argc, argv));
}
