/*
 * Maps each delphicallback call to a page command by looking up its integer command number in a
 * fixed table, which also says whether the command takes the call's second argument as its text.
 */
#include "uJsCallBack.h"

namespace {

struct CommandEntry
{
    int commandId;
    const QString &name;
    bool takesText;
};

const CommandEntry commandTable[] = {
        {2001, PageCommand::LoginPageLoad, false},
        {2002, PageCommand::LoginButtonClick, true},
        {2003, PageCommand::GetPayMoney, true},
        {2004, PageCommand::PayButtonClick, false},
        {2005, PageCommand::SaveUserPw, true},
        {2006, PageCommand::CancelPay, false},
};

} // namespace

bool TTestExtensionHandler::Execute(const QString &name,
                                    const QList<V8Value> &arguments,
                                    std::optional<PageCommandMessage> &message) const
{
    message.reset();
    if (name != u"delphicallback")
        return false;
    // A missing or non-integer command number, like an unknown one, counts as handled but yields
    // no message.
    if (arguments.isEmpty() || !arguments.first().isInt)
        return true;
    const int commandId = arguments.first().intValue;
    for (const CommandEntry &entry : commandTable) {
        if (entry.commandId != commandId)
            continue;
        PageCommandMessage command{entry.name, {}};
        // For example, (2003, "12.5") gives GetPayMoney with ["12.5"], (2004, "x") gives
        // PayButtonClick with no arguments, and 2002 alone gets an empty text.
        if (entry.takesText)
            command.arguments.append(arguments.size() > 1 ? arguments.at(1).stringValue
                                                          : QString());
        message = command;
        break;
    }
    return true;
}
