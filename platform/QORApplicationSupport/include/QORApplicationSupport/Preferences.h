#pragma once

#include <map>
#include <memory>
#include <string>

namespace qor
{

// The application's preferences store: a process-wide map from preference name to value, kept
// in memory for the life of the process (a host that keeps preferences between runs loads them
// at start-up and saves them at the end through setPrefValue and getValues).
//
// Decision: getPrefValue(name, false) gives "" for a name that was never set, and
// getPrefValue(name, true) throws data::notFound "Preference '%1' is not set." (class
// "Preferences", method "getPrefValue", type 4) for it, for the callers that cannot go on
// without the value. Setting a name again replaces its value; an empty value is a value.
class Preferences
{
public:
    static Preferences* instance();
    static void destroyInstance();

    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    void setPrefValue(const std::string& p_name, const std::string& p_value);
    std::string getPrefValue(const std::string& p_name, bool p_required) const;
    bool hasPrefValue(const std::string& p_name) const;
    const std::map<std::string, std::string>& getValues() const { return m_values; }

private:
    Preferences() = default;

    std::map<std::string, std::string> m_values;

    static std::unique_ptr<Preferences> s_instance;
};

} // namespace qor
