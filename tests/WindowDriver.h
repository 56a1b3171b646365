// Drives the real main window the way a user does, for the window tests.
#pragma once

#include "UnitMain.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>

// The control of type T named name under parent; a test cannot go on without it.
template <typename T> T* Find(QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    return found;
}

// The log box's lines; none when it is empty.
inline QStringList LogLines()
{
    const QString text = Find<QPlainTextEdit>(FormMain, "Memo")->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// Picks a task from the keyboard, as a user does.
inline void ChooseTask(int task)
{
    auto* list = Find<QComboBox>(FormMain, "cList");
    while (list->currentIndex() < task)
        QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() > task)
        QTest::keyClick(list, Qt::Key_Up);
}

inline void Trigger(const char* actionName)
{
    Find<QAction>(FormMain, actionName)->trigger();
}
