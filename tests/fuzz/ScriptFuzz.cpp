// The automation script parser: a script either parses or is refused at one line with a
// "FILE:LINE: reason" message that holds nothing that could steer a terminal; a script that parses
// reads again, command for command, from the texts it kept (which is how recordings copy commands).
// Values nested deeper than the parser allows are among the seeds. Scripts are not run here: they may
// write files.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "desktop/automation/ScriptParser.h"
#include "desktop/automation/TerminalText.h"

using automation::ParsedScript;
using automation::ScriptParser;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ParsedScript script = ScriptParser::parse(fuzz::text(data, size), "fuzz.script");
    if (!script.error.empty()) {
        FUZZ_CHECK(script.error.rfind("fuzz.script:", 0) == 0);
        FUZZ_CHECK(script.errorLine > 0);
        FUZZ_CHECK(automation::printable(script.error) == script.error);
        return 0;
    }
    std::string copy;
    for (const auto& command : script.commands) {
        FUZZ_CHECK(command.line > 0);
        copy += command.text + "\n";
    }
    const ParsedScript again = ScriptParser::parse(copy, "copy.script");
    FUZZ_CHECK(again.error.empty());
    FUZZ_CHECK(again.commands.size() == script.commands.size());
    for (std::size_t i = 0; i < again.commands.size(); ++i) {
        const auto& a = script.commands[i];
        const auto& b = again.commands[i];
        FUZZ_CHECK(a.kind == b.kind && a.count == b.count && a.point == b.point && a.name == b.name &&
                   a.ints == b.ints && a.value == b.value && a.setType == b.setType && a.op == b.op &&
                   a.cards.size() == b.cards.size());
        for (std::size_t k = 0; k < a.cards.size(); ++k) FUZZ_CHECK(a.cards[k].isSame(b.cards[k]));
    }
    return 0;
}
