/*
 * Records what the program asks of the desktop and answers from queues that a test fills
 * beforehand. Install hands the platform layer handlers that write into the CSeams object and, for
 * questions with a queue, take its front entry or a default when it is empty. The fake clock
 * reaches the same record through Seams(). Reset clears the record and the queues but leaves the
 * handlers in place.
 */
#include "support/seams.h"

#include <ostream>

#include "platform/desktop.h"
#include "platform/sound.h"
#include "platform/systemclock.h"

namespace {
// Stands for the system clock in every test, so no test can ever set the real one.
class CFakeClock : public platform::ISystemClock {
public:
    // The time is recorded even when the answer is a refusal. error may be null, and it is left
    // alone on success.
    bool SetUTC(std::int64_t unixSeconds, QString* error) override
    {
        Seams().clockSets.push_back(unixSeconds);
        if (!Seams().clockAnswer && error) *error = "Operation not permitted";
        return Seams().clockAnswer;
    }
};
CFakeClock g_fakeClock;
} // namespace

namespace {

int FirstButton(platform::MsgButtons buttons)
{
    switch (buttons) {
    case platform::MsgButtons::YesNo:
    case platform::MsgButtons::YesNoCancel: return platform::ID_YES;
    case platform::MsgButtons::OK:
    case platform::MsgButtons::OKCancel: break;
    }
    return platform::ID_OK;
}

} // namespace

// Built on the first call, so code that runs during static set-up can use it too. It lives on
// after main returns, which matters because the handlers keep its address.
CSeams& Seams()
{
    static CSeams seams;
    return seams;
}

QStringList CSeams::MessageTexts() const
{
    QStringList texts;
    for (const auto& message : messages) texts << message.text;
    return texts;
}

// An answer that one test left in a queue would otherwise go to the first matching question of the
// next.
void CSeams::Reset()
{
    messages.clear();
    answers.clear();
    fileDialogs.clear();
    fileAnswers.clear();
    fileSelectors.clear();
    sounds.clear();
    urls.clear();
    urlAnswer = true;
    clockSets.clear();
    clockAnswer = true;
    popups.clear();
    popupAnswers.clear();
}

void CSeams::Install()
{
    platform::SetMessageHandler([this](const platform::MessageRequest& request) {
        messages.push_back(request);
        // A box that does not wait is never asked: the queued answers stay for the boxes that do.
        if (!request.waits) return static_cast<int>(platform::ID_OK);
        if (answers.empty()) return FirstButton(request.buttons);
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    });
    platform::SetFileDialogHandler(
        [this](const platform::FileDialogRequest& request, bool save) -> std::optional<QString> {
            fileDialogs.push_back({request, save});
            if (fileAnswers.empty()) return std::nullopt;
            // A queued std::nullopt is an explicit cancel. With "a.txt" and then std::nullopt in
            // fileAnswers, the first request gets a.txt and the second is cancelled, whether each
            // comes from this dialog or from the selector below.
            const bool chosen = fileAnswers.front().has_value();
            const QString file = fileAnswers.front().value_or(QString());
            fileAnswers.pop_front();
            return chosen ? std::optional<QString>(file) : std::nullopt;
        });
    platform::SetFileSelectorHandler([this](const platform::FileSelectorRequest& request) -> std::optional<QString> {
        fileSelectors.push_back(request);
        if (fileAnswers.empty()) return std::nullopt;
        const bool chosen = fileAnswers.front().has_value();
        const QString file = fileAnswers.front().value_or(QString());
        fileAnswers.pop_front();
        return chosen ? std::optional<QString>(file) : std::nullopt;
    });
    platform::SetSoundHandler([this](const QString& name) { sounds << name; });
    platform::SetSystemClock(&g_fakeClock);
    platform::SetPopupHandler([this](const std::vector<platform::PopupItem>& items, QPoint) {
        popups.push_back(items);
        if (popupAnswers.empty()) return 0;
        const int answer = popupAnswers.front();
        popupAnswers.pop_front();
        return answer;
    });
    platform::SetUrlHandler([this](const QUrl& url) {
        urls.push_back(url);
        return urlAnswer;
    });
}

// GoogleTest finds these overloads by argument-dependent lookup, so they stay in the global
// namespace with the Qt types.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

void PrintTo(const QStringList& texts, std::ostream* os)
{
    *os << '{';
    // The texts a and b print as {"a", "b"}, and an empty list as {}.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i) *os << ", ";
        PrintTo(texts[i], os);
    }
    *os << '}';
}

void PrintTo(const QUrl& url, std::ostream* os) { *os << url.toString().toStdString(); }
