// File names of a deck's web site.
#include "deckdump/site_names.h"

#include <set>

namespace {

bool site_kept(unsigned char c) {
    // Plain ASCII ranges keep the result independent of the locale; bytes from 0x80 up match none
    // of them.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '_';
}

std::string site_fold(std::string name) {
    for (char &c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
}

// The step with "-" and the number added: a file's before its extension (a
// dot not at the start), a folder's at the end.
std::string site_numbered(const std::string &step, bool folder, size_t number) {
    std::string mark = "-" + std::to_string(number);
    size_t dot = folder ? std::string::npos : step.rfind('.');
    // With number 3, "a.tar.gz" becomes "a.tar-3.gz", while ".profile" becomes ".profile-3"
    // because its one dot is at the start.
    if (dot == std::string::npos || dot == 0) return step + mark;
    return step.substr(0, dot) + mark + step.substr(dot);
}

}  // namespace

std::string site_safe_name(std::string_view card_name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : card_name) {
        auto c = static_cast<unsigned char>(ch);
        size_t need = site_kept(c) ? 1 : 3;
        // An escape goes in whole or ends the name: after 62 characters a space would make 65,
        // past the limit of 64, so the name stops there even if a later letter would fit.
        if (out.size() + need > SITE_NAME_MAX) break;
        if (need == 1) {
            out.push_back(ch);
        } else {
            out.push_back('~');
            // The unsigned byte keeps both indexes within 0 to 15; a space, 0x20, gives "~20".
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0x0F]);
        }
    }
    return out;
}

std::vector<std::string> site_page_names(const std::vector<std::string> &card_names) {
    std::set<std::string> taken = {site_fold(SITE_INDEX_PAGE), site_fold(SITE_KEYWORD_PAGE)};
    std::vector<std::string> names;
    names.reserve(card_names.size());
    for (size_t number = 0; number < card_names.size(); ++number) {
        std::string base = site_safe_name(card_names[number]);
        // Each round lengthens the name, so the loop ends. For cards "a-2", "a" and "A", the last
        // (number 2, counted from 0) finds "a.html" and then "a-2.html" taken and gets
        // "A-2-2.html".
        while (taken.count(site_fold(base + ".html"))) {
            base += '-';
            base += std::to_string(number);
        }
        taken.insert(site_fold(base + ".html"));
        names.push_back(base + ".html");
    }
    return names;
}

std::string site_copy_name(SiteCopyNames &names, const std::string &path) {
    // Counted up before use, so the first copy is number 1.
    size_t number = ++names.copies;
    std::string out = SITE_FILES_DIR;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        bool folder = end != std::string::npos;
        if (!folder) end = path.size();
        std::string step = path.substr(start, end - start);
        for (;;) {
            std::string candidate = out + "/" + step;
            // The key is the whole path so far, so equal step names in different folders do not
            // collide. After "Pics/a.png" and "pics/b.png", a third copy "pics" meets a folder and
            // becomes "files/pics-3".
            auto [at, fresh] = names.taken.try_emplace(site_fold(candidate), candidate, folder);
            if (fresh || (folder && at->second.second)) {
                // The stored spelling is taken, not the candidate's: "pics/b.png" goes to
                // "files/Pics/b.png", in the one folder even where the file system tells case
                // apart.
                out = at->second.first;
                break;
            }
            step = site_numbered(step, folder, number);
        }
        // After the last step this is one past the path's size, which ends the loop.
        start = end + 1;
    }
    return out;
}
