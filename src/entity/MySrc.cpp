#include "MySrc.h"

#include "MyEntityJson.h"

namespace mysrc_detail {

size_t infoPartLength(std::string_view text)
{
    if (text.size() < 3 || text[0] != '{')
        return 0;
    const size_t end = myjson::scanBrackets(text, [](size_t, int depth) { return depth > 0; });
    // "{}" is no info part; texts with a line break before the end of the object never had one.
    if (end == std::string_view::npos || end == 1 || text.substr(0, end).find_first_of("\r\n") != std::string_view::npos)
        return 0;
    return end + 1;
}

} // namespace mysrc_detail
