/*
 * Carries out the setPreferences action. invoke checks and collects the settings, runs the command
 * text made from them, applies the temporary directory and leaves the rest to
 * handleOtherPreferences. Stored preferences must not survive a text that fails, so they wait in a
 * PendingStore, which observes the facade and writes them on success or drops them at the end. Its
 * success counter also tells applySettingsText whether its own text went through.
 */
#include "QORVDNCore/PreferencesExecutorBase.h"

#include "PreferencesText.h"

#include "QORVDNCore/NotifyType.h"
#include "QORVDNCore/VDNCoreAPI.h"

#include "QORApplicationSupport/Preferences.h"
#include "QORError/Messages.h"
#include "QORException/Error.h"
#include "QORException/Errors.h"
#include "QORUtilities/ObserverSubject.h"
#include "QORUtilities/StringUtilities.h"

#include <iostream>
#include <utility>

namespace qor
{

namespace
{
const char* const s_className = "PreferencesExecutorBase";
const char* const s_actionName = "setPreferences";
// The action calls the setting "Temp Dir", while the preference is stored as "Temporary
// Directory".
const char* const s_tempDir = "Temp Dir";
const char* const s_temporaryDirectory = "Temporary Directory";

// The valid names in the order they are registered.
const std::vector<const char*> s_validNames = {"Custom Units Setting",
                                               "Preferred Units System",
                                               "Update Units to Preferred",
                                               "Viewer Background Type",
                                               "Viewer Background Colour Type",
                                               "Viewer Background Image Type",
                                               "Viewer Background Image",
                                               "Viewer Background Image File",
                                               "Viewer Background Image Mapping",
                                               "Viewer Background Colour",
                                               "Viewer Background Colour 2",
                                               "Viewer Eye Separation",
                                               "Global Edge Colour",
                                               "Global Text Colour",
                                               "Viewer Axis Visibility",
                                               "Viewer Ruler Visibility",
                                               "Viewer Highlight Type",
                                               s_tempDir};

bool holdsLineBreak(const std::string& p_value)
{
    return p_value.find_first_of("\r\n") != std::string::npos;
}
} // namespace

// Holds the settings of the command texts until the outermost text ends: stored on its success,
// dropped when it failed. Attached to the facade only while such settings wait.
class PreferencesExecutorBase::PendingStore : public Observer
{
public:
    // The facade was given this object's address, so it must be detached before the object goes.
    ~PendingStore() override { detach(); }

    void add(preferences::StoreList p_values)
    {
        // Appended in order, so when a name occurs twice the later value is stored last and wins.
        m_values.insert(m_values.end(), p_values.begin(), p_values.end());
        // One registration serves all settings that are waiting; a second add within the same text
        // only extends the list.
        if (!m_attached) {
            VDNCoreAPI::instance()->attach(this, {VDN_PARSE_SUCCESS, VDN_PARSE_END});
            m_attached = true;
        }
    }

    unsigned successes() const { return m_successes; }

    void update(NotifyType p_type) override
    {
        // After a success the list is already empty, so the end that follows only detaches. After
        // a failure the end finds the values still waiting and drops them. An end at a depth above
        // 0 changes nothing, as an outer text is still running.
        if (p_type == VDN_PARSE_SUCCESS) {
            for (const auto& value : m_values)
                Preferences::instance()->setPrefValue(value.first, value.second);
            m_values.clear();
            ++m_successes;
        } else if (p_type == VDN_PARSE_END && VDNCoreAPI::instance()->getParseDepth() == 0) {
            m_values.clear();
            detach();
        }
    }

private:
    void detach()
    {
        // The facade may already be gone at shutdown, so its existence is checked before it is
        // used.
        if (m_attached && VDNCoreAPI::hasInstance())
            VDNCoreAPI::instance()->detach(this);
        // Reset so that the next add attaches again.
        m_attached = false;
    }

    preferences::StoreList m_values;
    bool m_attached = false;
    unsigned m_successes = 0;
};

PreferencesExecutorBase::PreferencesExecutorBase() : m_pending(std::make_unique<PendingStore>())
{
    for (const char* name : s_validNames)
        m_validParams.insert(name);
}

// The copy gets a store of its own: the original's is registered by address, and the settings
// waiting there belong to the original.
PreferencesExecutorBase::PreferencesExecutorBase(const PreferencesExecutorBase& p_other)
    : ActionExecutor(p_other), m_validParams(p_other.m_validParams),
      m_pending(std::make_unique<PendingStore>())
{
}

// m_pending is left alone, so settings already waiting in this object stay with it.
PreferencesExecutorBase& PreferencesExecutorBase::operator=(const PreferencesExecutorBase& p_other)
{
    ActionExecutor::operator=(p_other);
    m_validParams = p_other.m_validParams;
    return *this;
}

// Defined here because the unique_ptr needs the complete PendingStore type to delete it.
PreferencesExecutorBase::~PreferencesExecutorBase() = default;

// A name must be added before invoke runs, or readSettings refuses it.
void PreferencesExecutorBase::addToValidParamSet(const std::string& p_name)
{
    m_validParams.insert(p_name);
}

void PreferencesExecutorBase::invoke(const std::vector<std::string>& p_words)
{
    checkActionWords(p_words, s_className, {s_actionName});
    // Every word is checked before the first setting is applied, so one bad name leaves everything
    // unchanged.
    Settings settings = readSettings(p_words);
    if (!applySettingsText(settings))
        return;
    applyTempDir(settings);
    // Already dealt with, so handleOtherPreferences must not see it again.
    settings.erase(s_tempDir);
    handleOtherPreferences(settings);
}

PreferencesExecutorBase::Settings
PreferencesExecutorBase::readSettings(const std::vector<std::string>& p_words) const
{
    Settings settings;
    for (auto word = p_words.begin() + 1; word != p_words.end(); ++word) {
        auto nameValue = StringUtilities::splitNameValue(*word);
        if (m_validParams.count(nameValue.first) == 0)
            throw vdn::invalid(s_className, "invoke",
                               UserMsg("Invalid parameter in %1: '%2'.")
                                   .addArg(s_actionName)
                                   .addArg(nameValue.first),
                               errtype::error);
        if (holdsLineBreak(nameValue.second))
            throw vdn::invalid(
                s_className, "invoke",
                UserMsg("Invalid value in %1 for '%2': a value cannot hold a line break.")
                    .addArg(s_actionName)
                    .addArg(nameValue.first),
                errtype::error);
        // '&' stands for a comma inside a value: "1&0&0" becomes "1,0,0". A name given twice keeps
        // its last value.
        settings[nameValue.first] = StringUtilities::replaceSubstring(nameValue.second, "&", ",");
    }
    return settings;
}

// False when the text ran as an outermost text and failed: the interpreter reported the error
// and rolled the text back, and nothing more may be applied. Inside a text, a failure leaves by
// the interpreter's abort instead.
bool PreferencesExecutorBase::applySettingsText(const Settings& p_settings)
{
    preferences::StoreList toStore;
    const std::string text = preferences::settingsText(p_settings, toStore);
    if (text.empty())
        return true;
    VDNCoreAPI* facade = VDNCoreAPI::instance();
    // Depth and counter are both read before processVDN, which changes them while it runs.
    const bool outermost = facade->getParseDepth() == 0;
    const unsigned successesBefore = m_pending->successes();
    // Must come before processVDN, since the success notification that stores these values arrives
    // during that call.
    m_pending->add(std::move(toStore));
    facade->processVDN(text, 1);
    // With a count of 3 before an outermost text, success makes it 4 and the result is true; if it
    // is still 3, the text failed.
    return !outermost || m_pending->successes() != successesBefore;
}

void PreferencesExecutorBase::applyTempDir(const Settings& p_settings)
{
    const auto tempDir = p_settings.find(s_tempDir);
    // An empty directory is ignored rather than stored, so the present one stays in force.
    if (tempDir == p_settings.end() || tempDir->second.empty())
        return;
    // Inside a text the directory waits with the other settings for the outermost text's
    // success: a text that fails later must not leave it changed.
    if (VDNCoreAPI::instance()->getParseDepth() > 0)
        m_pending->add({{s_temporaryDirectory, tempDir->second}});
    else
        Preferences::instance()->setPrefValue(s_temporaryDirectory, tempDir->second);
    std::cerr << "NOTICE: Temporary Directory set to: " << tempDir->second << std::endl;
}

} // namespace qor
