#pragma once

// The report dialog's state: the report subjects (the service's report departments, loaded once
// per run and kept in TempDb::departments), the chosen subject, and sending the report.
// Method calls instead of events; one-shot messages travel in feedbackMessage until
// clearFeedback().

#include "common/bloc.h"
#include "data/remote/model/app/department.h"

#include <QCoroTask>
#include <QList>
#include <QVariantList>
#include <optional>

class AppRepository;

struct ReportState
{
    QList<Department> departments;
    std::optional<qint64> selectedDepartmentId;
    bool isLoadingDepartments = true;
    std::optional<QString> departmentsError;
    bool isSubmitting = false;
    std::optional<QString> feedbackMessage;
    bool feedbackIsError = false;
    bool submitted = false;
};

class ReportCubit : public Bloc<ReportState>
{
    Q_OBJECT
    Q_PROPERTY(QVariantList departments READ departmentItems NOTIFY stateChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY stateChanged)
    Q_PROPERTY(bool isLoadingDepartments READ isLoadingDepartments NOTIFY stateChanged)
    Q_PROPERTY(QString departmentsError READ departmentsError NOTIFY stateChanged)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY stateChanged)
    Q_PROPERTY(QString feedbackMessage READ feedbackMessage NOTIFY stateChanged)
    Q_PROPERTY(bool feedbackIsError READ feedbackIsError NOTIFY stateChanged)
    Q_PROPERTY(bool submitted READ submitted NOTIFY stateChanged)

public:
    // Starts loading the subjects at once.
    ReportCubit(AppRepository *repository, qint64 postId, QObject *parent = nullptr);

    Q_INVOKABLE void loadDepartments() { doLoadDepartments(); }
    // A negative id clears the choice.
    Q_INVOKABLE void selectDepartment(qint64 id);
    // Chooses the subject at a position of the list (the drop-down's index); -1 clears.
    Q_INVOKABLE void selectDepartmentAt(int index);
    Q_INVOKABLE void submit(const QString &text) { doSubmit(text); }
    Q_INVOKABLE void clearFeedback();

    QVariantList departmentItems() const;
    int selectedIndex() const;
    bool isLoadingDepartments() const { return state().isLoadingDepartments; }
    QString departmentsError() const { return state().departmentsError.value_or(QString()); }
    bool isSubmitting() const { return state().isSubmitting; }
    QString feedbackMessage() const { return state().feedbackMessage.value_or(QString()); }
    bool feedbackIsError() const { return state().feedbackIsError; }
    bool submitted() const { return state().submitted; }

private:
    QCoro::Task<> doLoadDepartments();
    QCoro::Task<> doSubmit(QString text);

    AppRepository *m_repository;
    qint64 m_postId;
};
