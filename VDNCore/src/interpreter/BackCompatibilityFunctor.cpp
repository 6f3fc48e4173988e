/*
 * Two small hook points around the handling of VDN text. The functor's call operator forwards the
 * lines and the flag to the component hook, whose body here leaves them unchanged. The other class
 * brackets a scope: its constructor passes the text to beginAction and its destructor calls
 * endAction.
 */
#include "QORVDNCore/BackCompatibilityFunctor.h"
#include "QORVDNCore/ProcessVDNCustomAction.h"
#include "QORVDNCore/VDNCustomAction.h"

namespace qor
{

BackCompatibilityFunctor::~BackCompatibilityFunctor() = default;

void BackCompatibilityFunctor::operator()(std::vector<std::string>& p_lines, bool p_flag)
{
    componentBackCompatibilityChanges(p_lines, p_flag);
}

void BackCompatibilityFunctor::componentBackCompatibilityChanges(std::vector<std::string>&, bool) {}

void BackCompatibilityFunctor::commonBackCompatibilityChanges(std::vector<std::string>&, bool) {}

VDNCustomAction::~VDNCustomAction() = default;

// Not owned: nothing here deletes it. The destructor reads it again, so replace it only between
// texts.
VDNCustomAction* ProcessVDNCustomAction::m_action = nullptr;

ProcessVDNCustomAction::ProcessVDNCustomAction(const std::string& p_vdn)
{
    if (m_action)
        m_action->beginAction(p_vdn);
}

ProcessVDNCustomAction::~ProcessVDNCustomAction()
{
    if (!m_action)
        return;
    // The text has been processed already; a failing hook must not turn that into a failure.
    try {
        m_action->endAction();
    } catch (...) {
    }
}

void ProcessVDNCustomAction::setCustomVDNAction(VDNCustomAction* p_action)
{
    m_action = p_action;
}

VDNCustomAction* ProcessVDNCustomAction::getCustomVDNAction()
{
    return m_action;
}

} // namespace qor
