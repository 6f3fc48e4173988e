/*
 * Turns the handler callbacks into text, one line per call, written to the stream given at
 * construction. The two parameter-change callbacks go through paramLine, which formats their four
 * arguments and passes them to line; the others call line directly. No state is kept between
 * calls, so the output order is the call order. The stream is held by reference and must outlive
 * the printer.
 */
#include "ChangePrinter.h"

namespace vdnhost
{

ChangePrinter::ChangePrinter(std::ostream& p_out) : m_out(p_out) {}

ChangePrinter::~ChangePrinter() = default;

void ChangePrinter::line(const std::string& p_call, const std::string& p_arguments)
{
    m_out << "change: " << p_call << "(" << p_arguments << ")\n";
}

void ChangePrinter::paramLine(const char* p_call, const std::string& p_path,
                              const std::string& p_name, const std::string& p_value,
                              bool p_hasBeenSet)
{
    // The quotes make an empty value visible: path P, name n, an empty value and false print as
    // (P, n, "", false).
    line(p_call,
         p_path + ", " + p_name + ", \"" + p_value + "\", " + (p_hasBeenSet ? "true" : "false"));
}

void ChangePrinter::onBeginObjectParamChanges(const std::string& p_path)
{
    line("onBeginObjectParamChanges", p_path);
}

void ChangePrinter::onParamChange(const std::string& p_path, const std::string& p_name,
                                  const std::string& p_value, bool p_hasBeenSet)
{
    paramLine("onParamChange", p_path, p_name, p_value, p_hasBeenSet);
}

void ChangePrinter::onInternalParamChange(const std::string& p_path, const std::string& p_name,
                                          const std::string& p_value, bool p_hasBeenSet)
{
    paramLine("onInternalParamChange", p_path, p_name, p_value, p_hasBeenSet);
}

void ChangePrinter::onEndObjectParamChanges(const std::string& p_path)
{
    line("onEndObjectParamChanges", p_path);
}

void ChangePrinter::onParamDeletion(const std::string& p_path, const std::string& p_name)
{
    line("onParamDeletion", p_path + ", " + p_name);
}

void ChangePrinter::onObjectDeletion(const std::string& p_path)
{
    line("onObjectDeletion", p_path);
}

} // namespace vdnhost
