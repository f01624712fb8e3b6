/*
 * Keeps a process-wide record of the names that compiled programs declare and reports, once each,
 * names that are set but found in none of them. ShaderProgram feeds it from both sides: a
 * successful compile calls declare, and a failed lookup calls noteMissing. One mutex guards all
 * the sets and the report list, while the on/off flag is a separate atomic.
 */
#include "gpu/strict_names.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>

#include "platform/graphics/graphics_types.h"

namespace vexa::strict_names {

namespace {

using NameSet = std::set<std::string, std::less<>>;  // found by string_view without a copy

// Indexed by Kind, as are the arrays in Registry, so the order must follow the enum.
constexpr const char* kindNames[] = {"constant", "texture", "sampler", "output"};

bool enabledByDefault() {
    // Only the exact text "0" turns the check off; a value such as "off" turns it on.
    if (const char* value = std::getenv("VEXA_STRICT_NAMES")) return std::strcmp(value, "0") != 0;
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

struct Registry {
    std::mutex mutex;
    std::array<NameSet, 4> declared;
    std::array<NameSet, 4> reportedNames;
    std::vector<std::string> reports;
};

Registry& registry() {
    static Registry r;
    return r;
}

// The environment is read once, at first use; after that only setEnabled changes the flag.
std::atomic<bool>& enabledFlag() {
    static std::atomic<bool> flag(enabledByDefault());
    return flag;
}

}  // namespace

bool enabled() { return enabledFlag().load(std::memory_order_relaxed); }
void setEnabled(bool on) { enabledFlag().store(on, std::memory_order_relaxed); }

// Records names even while the check is off, so turning it on later does not report names from
// programs compiled earlier.
void declare(const platform::ShaderReflection& reflection) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (!reflection.constantBuffers.empty())
        for (const auto& variable : reflection.constantBuffers[0].variables)
            r.declared[static_cast<int>(Kind::Constant)].insert(variable.name);
    for (const auto& binding : reflection.bindings) {
        switch (binding.kind) {
        case platform::ResourceKind::Texture: r.declared[static_cast<int>(Kind::Texture)].insert(binding.name); break;
        case platform::ResourceKind::Sampler: r.declared[static_cast<int>(Kind::Sampler)].insert(binding.name); break;
        case platform::ResourceKind::UnorderedAccess:
            r.declared[static_cast<int>(Kind::Output)].insert(binding.name);
            break;
        case platform::ResourceKind::ConstantBuffer: break;
        }
    }
}

void noteMissing(Kind kind, const char* name) {
    // Tested before the lock, so a missed name costs only an atomic load when the check is off.
    if (!enabled() || name == nullptr) return;
    const int k = static_cast<int>(kind);
    const std::string_view key(name);
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (r.declared[k].count(key) != 0 || r.reportedNames[k].count(key) != 0) return;
    r.reportedNames[k].emplace(key);
    r.reports.push_back(std::string(kindNames[k]) + " " + name);
    std::fprintf(stderr, "vexa: strict names: %s \"%s\" is set, but no compiled program uses it\n", kindNames[k], name);
}

std::vector<std::string> reported() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.reports;
}

void clearReported() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Declared names stay, but an undeclared name reported before can be reported again.
    for (NameSet& names : r.reportedNames) names.clear();
    r.reports.clear();
}

}  // namespace vexa::strict_names
