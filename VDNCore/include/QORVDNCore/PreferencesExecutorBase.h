#pragma once

#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/VDNCoreExport.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qor
{

// "setPreferences": applies application preferences given as "name=value" words ("&" in a value
// stands for ","). Unit-system and viewer settings become one command text for "UNIT SYSTEM",
// "VIEWPORT MANAGER" and "VIEW:View 1" to "VIEW:View 4", processed at once as a text nested in
// the current one; "Temp Dir" sets the "Temporary Directory" preference; every setting but
// "Temp Dir" then reaches handleOtherPreferences, which the host implements. The host derives
// from this class, may add setting names with addToValidParamSet, and registers the executor
// under "setPreferences".
//
// Decisions:
// - The settings of the command text are stored in the preferences store only when the
//   outermost command text succeeds (notification VDN_PARSE_SUCCESS): the store then holds
//   what the database keeps. A text that fails, the nested one or any later part of the
//   outermost one, is rolled back, and the store keeps its old values. Undo and redo do not
//   change the store.
// - A value is written into the command text as a parameter line the parser reads back as
//   exactly that value ("#" protected); a value holding a line break is refused before
//   anything is applied, since it would add lines of its own to the text.
// - Called outside any command text, invoke processes the text as an outermost one; when that
//   fails (the interpreter reports it), "Temp Dir" and the hook are skipped as inside a text.
// - Copies get the valid names only; what waits for a text's success stays with the original.
class VDNCORE_EXPORT PreferencesExecutorBase : public ActionExecutor
{
public:
    using Settings = std::map<std::string, std::string>;

    PreferencesExecutorBase();
    PreferencesExecutorBase(const PreferencesExecutorBase& p_other);
    PreferencesExecutorBase& operator=(const PreferencesExecutorBase& p_other);
    ~PreferencesExecutorBase() override;

    void invoke(const std::vector<std::string>& p_words) override;

    // Called last with every given setting except "Temp Dir".
    virtual void handleOtherPreferences(Settings& p_settings) = 0;

protected:
    // A further valid name; such settings reach only the hook.
    void addToValidParamSet(const std::string& p_name);

private:
    class PendingStore;

    Settings readSettings(const std::vector<std::string>& p_words) const;
    bool applySettingsText(const Settings& p_settings);
    void applyTempDir(const Settings& p_settings);

    std::set<std::string> m_validParams;
    std::unique_ptr<PendingStore> m_pending;
};

} // namespace qor
