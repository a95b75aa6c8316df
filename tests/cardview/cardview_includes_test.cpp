// cardview's modules call one way: the graph of which module includes which
// (a module is a .h/.cpp pair; a header alone is one too), read from the
// #include lines of cardview/*.h and *.cpp, has no cycle.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace {

using Graph = std::map<std::string, std::set<std::string>>;

// The modules a source includes from `folder`: "#include "folder/NAME.h"".
std::set<std::string> includes_of(const std::string &text, const std::string &folder) {
    std::set<std::string> found;
    const std::string mark = "#include \"" + folder + "/";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
        if (at > 0 && text[at - 1] != '\n') continue;
        const size_t from = at + mark.size(), end = text.find(".h\"", from);
        if (end != std::string::npos && text.find('\n', from) > end) found.insert(text.substr(from, end - from));
    }
    return found;
}

Graph module_graph(const std::string &folder) {
    Graph graph;
    for (const auto &entry : std::filesystem::directory_iterator(std::string(PROJECT_SOURCE_DIR "/") + folder)) {
        const std::string ext = entry.path().extension();
        if (ext != ".h" && ext != ".cpp") continue;
        const std::string module = entry.path().stem();
        std::set<std::string> &edges = graph[module];
        for (const std::string &to : includes_of(test_files::read_file(entry.path()), folder))
            if (to != module) edges.insert(to);
    }
    return graph;
}

// A cycle as "a -> b -> a", or "" when there is none.
std::string find_cycle(const Graph &graph) {
    std::map<std::string, int> state;  // 1 on the path, 2 done
    std::vector<std::string> path;
    std::string cycle;
    auto visit = [&](auto &&self, const std::string &node) -> bool {
        state[node] = 1;
        path.push_back(node);
        auto it = graph.find(node);
        if (it != graph.end())
            for (const std::string &next : it->second) {
                if (state[next] == 1) {
                    for (auto p = std::find(path.begin(), path.end(), next); p != path.end(); ++p) cycle += *p + " -> ";
                    cycle += next;
                    return true;
                }
                if (state[next] == 0 && self(self, next)) return true;
            }
        path.pop_back();
        state[node] = 2;
        return false;
    };
    for (const auto &[node, edges] : graph)
        if (state[node] == 0 && visit(visit, node)) return cycle;
    return "";
}

TEST(CardviewIncludes, TheModulesFormNoCycle) {
    const Graph graph = module_graph("cardview");
    ASSERT_GT(graph.size(), 20u);
    ASSERT_TRUE(graph.at("viewer").count("index_window"));  // the graph is read, not empty
    EXPECT_EQ(find_cycle(graph), "");
}

TEST(CardviewIncludes, TheCycleSearchFindsOne) {
    EXPECT_EQ(find_cycle({{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}}), "a -> b -> c -> a");
    EXPECT_EQ(find_cycle({{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}}), "");
    EXPECT_EQ(includes_of("#include \"cardview/viewer.h\"\n// #include \"cardview/x.h\"\n", "cardview"),
              (std::set<std::string>{"viewer"}));
}

// The window modules reach the viewer only through its host interface.
TEST(CardviewIncludes, NoWindowIncludesTheViewer) {
    const Graph graph = module_graph("cardview");
    for (const char *window : {"index_window", "search_prompt", "file_window", "question_window", "notice_window",
                               "keys_window", "view_search", "outside", "view_host", "view_window"}) {
        SCOPED_TRACE(window);
        ASSERT_TRUE(graph.count(window));
        EXPECT_FALSE(graph.at(window).count("viewer"));
        EXPECT_FALSE(graph.at(window).count("view_draw"));
    }
}

}  // namespace
