#pragma once
// What a journey sets up beside the clerk: rows the clerk cannot type (a peer's port the test picked), written as
// an administrator's tool would, and a port held as another program on the machine would hold it.
#include "JourneyDriver.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>

namespace journey
{

// The port every new ADP accounting row names, which the clerk cannot change in Options.
inline constexpr quint16 kAdpRowPort = 10224;

// Keeps a loopback port taken while it lives, as another program would: the test proves that nothing of it listens
// there. The port is taken here when it is free; when another program on the machine holds it, it is taken either
// way and the test goes on. The tests that take it share a lock of the test run, so that none lets it go under
// another's feet.
class TakenPort
{
public:
    explicit TakenPort(quint16 port) : m_port(port) { m_server.listen(QHostAddress::LocalHost, port); }
    // Whether the port is taken now, by this test or by another program.
    bool Taken() const
    {
        if (m_server.isListening())
            return true;
        QTcpServer probe;
        return !probe.listen(QHostAddress::LocalHost, m_port);
    }

private:
    quint16 m_port;
    QTcpServer m_server;
};

// On the ADP Accounting page of Options the clerk names the company's ADP interface to the simulated DMS on this
// machine (its user, password, address and group) and how it posts; the generation of postings is chosen only
// when one is given.
inline void TypeAdpInterface(QWidget* options, const QString& postingOption, const QString& generatePosting = {})
{
    Click(options->findChild<QRadioButton*>(QStringLiteral("rbAcctInterface1")));
    WaitFind<QLineEdit>(QStringLiteral("dbedADPUserID"));
    Type(Find<QLineEdit>(QStringLiteral("dbedADPUserID")), QStringLiteral("SIMUSER"));
    Type(Find<QLineEdit>(QStringLiteral("dbedADPPassword")), QStringLiteral("secret"));
    Type(Find<QLineEdit>(QStringLiteral("dbedHostDmsIpAddress")), QStringLiteral("127.0.0.1"));
    Type(Find<QLineEdit>(QStringLiteral("dbedADPGroupName")), QStringLiteral("SIMGRP"));
    Choose(Find<QComboBox>(QStringLiteral("cbPostingOption")), postingOption);
    if (!generatePosting.isEmpty())
        Choose(Find<QComboBox>(QStringLiteral("cbGeneratePosting")), generatePosting);
}

// The boxes of a day that posts to accounting during the daily pass: Options with the company's ADP interface set
// up so, then the inventory's and the applicant summary's questions of the deal the day's posting carries.
inline void ExpectAdpPassSetUpAndDeal(ModalAnswerer& modals)
{
    modals.Expect(QStringLiteral("frmOptions"), {}, [](QWidget* w) {
        TypeAdpInterface(w, QStringLiteral("POST TO ACCOUNTING"), QStringLiteral("OVERNIGHT PROCESSING"));
        Click(w->findChild<QPushButton*>(QStringLiteral("btnOK")));
    });
    modals.Expect(QStringLiteral("dlgInvConfirm"), {}, Press(QStringLiteral("Accept")), -1);
    KeepForFutureUse(modals);
    modals.Expect(QStringLiteral("dlgInvPrompt"), {}, Press(QStringLiteral("OK")), -1);
    modals.Expect({}, QStringLiteral("ready to print the Applicant Summary"), Press(QStringLiteral("OK")), -1);
}

// Changes rows of one of the data root's databases with a connection of the test's own, as an administrator's
// tool would: what the test sets up and the clerk cannot type (a peer's port the test picked).
inline void ChangeRows(const QString& file, const QString& sql, const QVariantList& args)
{
    try {
        if (kyxtest::OnServerEngine()) {
            kyx::db::Session session(QStringLiteral("journey-writer"));
            session.OpenDatabase(QStringLiteral("journey"), QFileInfo(file).absolutePath());
            kyx::db::Statement change(session, session.Translate(sql, QStringLiteral("journey")).Sql);
            for (qsizetype i = 0; i < args.size(); ++i)
                change.Bind(int(i + 1), args[i]);
            change.Exec();
            return;
        }
        const QString name = QStringLiteral("journey-writer-%1").arg(reinterpret_cast<quintptr>(&args));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            if (!db.open())
                ADD_FAILURE() << "cannot open " << file.toStdString();
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant& a : args)
                q.addBindValue(a);
            if (db.isOpen() && !q.exec())
                ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(name);
    } catch (const std::exception& e) {
        ADD_FAILURE() << sql.toStdString() << ": " << e.what();
    }
}

// The company's posting template as its accountant keeps it, written beside the clerk (the Options journey types
// one by keys): a header and one line of the shipped definitions, the company number, journal number, transaction
// date, journal entry and control number, and the fees account debited with the total fees. A posting makes no
// journal entry of a blank template.
inline void KeepPostingTemplate(const QString& books)
{
    ChangeRows(books, QStringLiteral("DELETE FROM AIPostTmpltHdr"), {});
    ChangeRows(books,
               QStringLiteral("INSERT INTO AIPostTmpltHdr (SourceCo, JournalNo, AcctgDate, DocType, ReferNo) "
                              "VALUES (12, 15, 5, 14, 6)"),
               {});
    ChangeRows(books, QStringLiteral("DELETE FROM AIPostTmpltDtl"), {});
    ChangeRows(
        books,
        QStringLiteral("INSERT INTO AIPostTmpltDtl (TargetCo, AccountNo, Sign1, Amount1) VALUES (12, 11, 9, '7')"), {});
}

} // namespace journey
