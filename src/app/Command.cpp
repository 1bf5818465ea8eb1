#include "app/Command.h"

#include <stdexcept>

namespace zt::app {

std::vector<Command>& commands() {
    static std::vector<Command> all;
    return all;
}

Args::Args(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word.rfind("--", 0) == 0) {
            std::string name = word.substr(2);
            std::string value;
            if (auto eq = name.find('='); eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
            } else if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) {
                value = argv[++i];
            }
            _options[name] = value;
        } else {
            _positional.push_back(word);
        }
    }
}

std::optional<std::string> Args::get(const std::string& name) const {
    auto it = _options.find(name);
    if (it == _options.end()) return std::nullopt;
    return it->second;
}

long long Args::getInt(const std::string& name, long long fallback) const {
    auto v = get(name);
    if (!v) return fallback;
    std::size_t used = 0;
    long long out = 0;
    try {
        out = std::stoll(*v, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != v->size())
        throw std::invalid_argument("--" + name + " needs a whole number, got '" + *v + "'");
    return out;
}

}  // namespace zt::app
