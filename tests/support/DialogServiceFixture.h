#pragma once
// The dialog service in scripted mode, emptied before and after each test, with the boxes that found no queued
// answer collected in unanswered instead of failing the test.
#include "platform/ui/DialogService.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace kyxtest
{

class DialogServiceFixture : public ::testing::Test
{
protected:
    TDialogService& svc = TDialogService::Instance();
    QStringList unanswered;
    void SetUp() override
    {
        svc.Reset();
        svc.SetMode(TDialogService::Mode::Scripted);
        svc.SetUnansweredHandler([this](const QString& what) { unanswered.append(what); });
    }
    void TearDown() override
    {
        svc.SetUnansweredHandler({});
        svc.Reset();
    }
};

} // namespace kyxtest
