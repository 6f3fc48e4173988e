#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

namespace qor
{

// One message part: a template with numbered placeholders "%1".."%9" being filled, and the
// number of arguments added so far.
struct MsgPart
{
    std::int32_t count = 0;
    std::string text;
};

// Fill placeholder p_number of p_part with the value. Every occurrence of the token is replaced,
// searching on behind each inserted value, so a value holding its own token is not searched
// again while a later token inside an earlier value is filled by the later argument. When the
// token does not occur, the text stays and standard error receives (without a line end):
//   Warning: token %<part's count> was not used in the message: "<value>"
// Numbers are written under the C locale whatever the process locale. p_number outside 1..9 is
// an internal assertion.
void replaceMsgToken(MsgPart& p_part, std::int32_t p_number, const char* p_value);
void replaceMsgToken(MsgPart& p_part, std::int32_t p_number, const std::string& p_value);
void replaceMsgToken(MsgPart& p_part, std::int32_t p_number, std::uint64_t p_value);
void replaceMsgToken(MsgPart& p_part, std::int32_t p_number, std::int32_t p_value);

namespace detail
{
// Integer types other than int32 and uint64 (unsigned int, long, ...) are routed to one of the
// two routines, or written out when a signed value does not fit 32 bits.
template <class T>
using OtherInteger =
    std::enable_if_t<std::is_integral<T>::value && !std::is_same<T, bool>::value &&
                     !std::is_same<T, std::int32_t>::value &&
                     !std::is_same<T, std::uint64_t>::value && !std::is_same<T, char>::value>;
std::string signedText(long long p_value);

template <class Msg, class T> Msg& addInteger(Msg& p_message, T p_value)
{
    if constexpr (std::is_unsigned<T>::value)
        return p_message.addArg(static_cast<std::uint64_t>(p_value));
    else if (p_value >= std::numeric_limits<std::int32_t>::min() &&
             p_value <= std::numeric_limits<std::int32_t>::max())
        return p_message.addArg(static_cast<std::int32_t>(p_value));
    else
        return p_message.addArg(signedText(static_cast<long long>(p_value)));
}
} // namespace detail

// A system message: one part, for internal texts. addArg raises the count first, then fills the
// placeholder of that number, so the n-th addArg always fills "%n". At most nine arguments: a
// tenth is an internal assertion.
class SystemMsg
{
public:
    explicit SystemMsg(const std::string& p_text);
    explicit SystemMsg(const char* p_text);

    SystemMsg& addArg(const char* p_value);
    SystemMsg& addArg(const std::string& p_value);
    SystemMsg& addArg(std::uint64_t p_value);
    SystemMsg& addArg(std::int32_t p_value);
    template <class T, class = detail::OtherInteger<T>> SystemMsg& addArg(T p_value)
    {
        return detail::addInteger(*this, p_value);
    }

    const std::string& str() const { return m_part.text; }
    operator std::string() const { return m_part.text; }
    const MsgPart& part() const { return m_part; }

private:
    MsgPart m_part;
};

// A user message: two parts made from the same template, each with its own count. The first is
// the text shown to the user and is what str() and the conversion give; the second is the text
// kept for logs. This framework has no translation catalogue, so both start as the template;
// the two-text constructor lets a host (and tests) give a second text of its own. addArg fills
// the first part, then the second. At most nine arguments: a tenth is an internal assertion.
class UserMsg
{
public:
    // p_translated, when given, receives whether a translation replaced the template: always
    // false here.
    explicit UserMsg(const std::string& p_text, bool* p_translated = nullptr);
    explicit UserMsg(const char* p_text, bool* p_translated = nullptr);
    UserMsg(const std::string& p_shownText, const std::string& p_logText);

    UserMsg& addArg(const char* p_value);
    UserMsg& addArg(const std::string& p_value);
    UserMsg& addArg(std::uint64_t p_value);
    UserMsg& addArg(std::int32_t p_value);
    template <class T, class = detail::OtherInteger<T>> UserMsg& addArg(T p_value)
    {
        return detail::addInteger(*this, p_value);
    }

    const std::string& str() const { return m_shown.text; }
    operator std::string() const { return m_shown.text; }
    const std::string& logText() const { return m_log.text; }
    const MsgPart& shownPart() const { return m_shown; }
    const MsgPart& logPart() const { return m_log; }

private:
    template <class V> UserMsg& addToBoth(const V& p_value);

    MsgPart m_shown;
    MsgPart m_log;
};

// The messages of a refused argument, written once: "Input parameter %1 is a null pointer." and
// "Input parameter %1 is empty.", %1 the argument's name.
SystemMsg nullInputMessage(const std::string& p_argument);
SystemMsg emptyInputMessage(const std::string& p_argument);

} // namespace qor
