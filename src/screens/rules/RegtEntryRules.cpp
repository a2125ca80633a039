#include "screens/rules/RegtEntryRules.h"

namespace
{
QChar Letter(const QString& status)
{
    const QString s = status.trimmed();
    return s.isEmpty() ? QChar() : s.at(0);
}
bool OneOf(QChar c, QStringView letters)
{
    return !c.isNull() && letters.contains(c);
}
} // namespace

TRegtDeleteAction RegtDeleteAction(const QString& status)
{
    const QChar c = Letter(status);
    if (OneOf(c, u"EPR"))
        return TRegtDeleteAction::BackOut;
    if (c.isNull() || OneOf(c, u"IJNO"))
        return TRegtDeleteAction::LocalDelete;
    if (OneOf(c, u"TVW"))
        return TRegtDeleteAction::Refuse;
    return TRegtDeleteAction::LocalDelete;
}

TRegtButtons RegtButtons(bool transmittable, const QString& status, const QString& lienCheck,
                         const QString& plateTagCode)
{
    const bool pending = Letter(status) == u'P';
    TRegtButtons b;
    b.Correction = pending && (transmittable || lienCheck != u"Y");
    b.Transmit = transmittable && !pending;
    b.SendToJOF = plateTagCode == u"NR";
    b.Repeat = Letter(status) != u'T';
    return b;
}

const QStringList& DupTitleKeptColumns()
{
    static const QStringList columns{QStringLiteral("Lien2Address"), QStringLiteral("Lien1Address"),
                                     QStringLiteral("Lien2Zip"), QStringLiteral("Lien2City"),
                                     QStringLiteral("Lien2State")};
    return columns;
}

TDupTitleDisplay DupTitleDisplay(bool showKept, bool completed)
{
    static const QStringList current{QStringLiteral("OwnAddress1"), QStringLiteral("OwnAddress2"),
                                     QStringLiteral("OwnZip"), QStringLiteral("OwnCity"), QStringLiteral("OwnState")};
    return {showKept, completed ? current : DupTitleKeptColumns()};
}

QString ReadyText(int checkedCount)
{
    return QString::number(checkedCount) + QStringLiteral(" record(s) are ready");
}

TDupTitleOnOpen DupTitleOnOpen(const QString& dealType, const QString& status)
{
    if (dealType != u"DT")
        return TDupTitleOnOpen::None;
    return Letter(status) == u'T' ? TDupTitleOnOpen::ShowCompleted : TDupTitleOnOpen::ShowKept;
}

QString DeleteQuestion(const QString& caption)
{
    const qsizetype blank = caption.indexOf(u' ');
    const QString word = blank < 0 ? QString() : caption.left(blank);
    return QStringLiteral("Delete ") + word.toLower() + u'?';
}

QString RegtDeleteQuestion(const QString& status, const QString& caption)
{
    const QString question = DeleteQuestion(caption);
    if (RegtDeleteAction(status) != TRegtDeleteAction::BackOut)
        return question;
    return QStringLiteral("The deal is pending at the host: it will be backed out at the host before it is deleted "
                          "here.\n") + question;
}

QString RefusalReason(const QString& column, const QString& plateTagCode)
{
    const bool plate = column == QLatin1String("Plate") || column == QLatin1String("RepPlate");
    return plate && plateTagCode.trimmed() == QLatin1String("NR") ? QString::fromLatin1(kInTransitOnTitleAndRegistration)
                                                                    : QString();
}

TCorrectionAnswer CorrectionAnswer(const QString& control, bool accepted, const QString& status,
                                   const QString& reference, const QStringList& messages)
{
    if (status == u"T")
        return {};
    if (!messages.isEmpty())
        return {QStringLiteral("The host answered the correction of control %1:\n%2").arg(control, messages.join(u'\n')),
                accepted};
    if (!accepted)
        return {QStringLiteral("The host did not take the correction of control %1; the deal stays as it was.")
                    .arg(control),
                false};
    const QString ref = reference.isEmpty() ? QString() : QStringLiteral(" (reference %1)").arg(reference);
    return {QStringLiteral("The host accepted the correction of control %1%2; the deal stays pending.").arg(control, ref),
            true};
}
