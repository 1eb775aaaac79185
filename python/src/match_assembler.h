// The matches of quillmarsh.grep from the search engine's line events: each selected line with
// the `before` lines that precede it in the text and the `after` lines that follow it, whatever
// their kind (a selected line may be another's context), as grep -B and -A print them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "search/search.h"

namespace quillmarsh_python {

struct FoundMatch {
    std::uint64_t number = 0;
    std::uint64_t offset = 0;
    std::string line;
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::vector<std::string> before;
    std::vector<std::string> after;
};

// The engine reports every line within the context of a selected line, each once, in text order;
// a line that does not start where the last one ended follows a gap, across which no context
// reaches.
class MatchAssembler {
public:
    MatchAssembler(std::size_t before, std::size_t after) : before_(before), after_(after) {}

    // Takes the next reported line; appends to `finished` the matches it completes, in text order.
    void line(const qmshgrep::Line& line, std::vector<FoundMatch>& finished);
    // The text has ended: the matches still waiting for after-context are finished.
    void finish(std::vector<FoundMatch>& finished);

private:
    std::size_t before_;
    std::size_t after_;
    std::deque<std::string> recent_;    // the last lines before the present one, at most before_
    std::deque<FoundMatch> waiting_;    // matches whose after-context has not all come, oldest first
    std::optional<std::uint64_t> end_;  // where the last line ended, after its line feed
};

}  // namespace quillmarsh_python
