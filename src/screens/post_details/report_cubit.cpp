/*
 * Drives the report form through copies of ReportState: a method copies the current state, changes
 * some fields and emits the copy. Loading starts in the constructor and can be repeated;
 * submitting needs a chosen subject and text that is not blank. Both are coroutines that take a
 * liveness token before waiting, test it on return, and then copy the state anew so that choices
 * made meanwhile survive.
 */
#include "report_cubit.h"

#include "data/local/temp_db.h"
#include "repository/app_repository.h"

#include <QVariantMap>

ReportCubit::ReportCubit(AppRepository *repository, qint64 postId, QObject *parent)
    : Bloc<ReportState>(ReportState{}, parent)
    , m_repository(repository)
    , m_postId(postId)
{
    // With a filled TempDb::departments this finishes without suspending, so the list is already
    // in the state when construction ends.
    loadDepartments();
}

QCoro::Task<> ReportCubit::doLoadDepartments()
{
    const auto alive = this->alive();
    QList<Department> list = TempDb::departments;
    if (list.isEmpty()) {
        ReportState loading = state();
        loading.isLoadingDepartments = true;
        loading.departmentsError.reset();
        emitState(std::move(loading));
        const DataState<QList<Department>> result = co_await m_repository->getDepartments();
        if (!alive)
            co_return;
        if (result.isError()) {
            ReportState failed = state();
            failed.isLoadingDepartments = false;
            failed.departmentsError = result.message();
            emitState(std::move(failed));
            co_return;
        }
        // A success without data counts as an empty list. An empty list or an error leaves the
        // cache empty, so the next call asks the repository again.
        list = result.data().value_or(QList<Department>{});
        TempDb::departments = list;
    }
    ReportState next = state();
    next.departments = list;
    next.isLoadingDepartments = false;
    next.departmentsError.reset();
    emitState(std::move(next));
}

void ReportCubit::selectDepartment(qint64 id)
{
    // The id is not checked against the list; selectedIndex gives -1 for one that is not there.
    // Old feedback goes with the old choice.
    ReportState next = state();
    if (id < 0)
        next.selectedDepartmentId.reset();
    else
        next.selectedDepartmentId = id;
    next.feedbackMessage.reset();
    next.feedbackIsError = false;
    emitState(std::move(next));
}

void ReportCubit::selectDepartmentAt(int index)
{
    const auto &list = state().departments;
    selectDepartment(index >= 0 && index < list.size() ? list[index].id() : -1);
}

void ReportCubit::clearFeedback()
{
    ReportState next = state();
    next.feedbackMessage.reset();
    next.feedbackIsError = false;
    emitState(std::move(next));
}

QCoro::Task<> ReportCubit::doSubmit(QString text)
{
    const auto alive = this->alive();
    // isSubmitting is raised before the wait, so a second call during sending ends here.
    if (state().isSubmitting)
        co_return;
    const QString content = text.trimmed();
    QString problem;
    if (!state().selectedDepartmentId)
        problem = QStringLiteral("موضوع گزارش را انتخاب کنید");
    else if (content.isEmpty())
        problem = QStringLiteral("توضیحات گزارش را وارد کنید");
    if (!problem.isEmpty()) {
        ReportState next = state();
        next.feedbackMessage = problem;
        next.feedbackIsError = true;
        emitState(std::move(next));
        co_return;
    }
    // Copied out before the wait, so the id sent is the one just checked even if the choice
    // changes meanwhile.
    const qint64 department = *state().selectedDepartmentId;
    ReportState sending = state();
    sending.isSubmitting = true;
    sending.feedbackMessage.reset();
    sending.feedbackIsError = false;
    emitState(std::move(sending));

    const DataState<NoData> result = co_await m_repository->saveReport(department, content, m_postId);
    if (!alive)
        co_return;
    ReportState next = state();
    next.isSubmitting = false;
    if (result.isError()) {
        next.feedbackMessage = result.message();
        next.feedbackIsError = true;
    } else {
        // Stays true from here on: clearing the feedback or choosing another subject does not
        // reset it.
        next.submitted = true;
        next.feedbackMessage = QStringLiteral("گزارش با موفقیت ارسال شد");
        next.feedbackIsError = false;
    }
    emitState(std::move(next));
}

QVariantList ReportCubit::departmentItems() const
{
    QVariantList out;
    for (const Department &d : state().departments)
        out.append(QVariantMap{{QStringLiteral("id"), d.id()}, {QStringLiteral("name"), d.name()}});
    return out;
}

int ReportCubit::selectedIndex() const
{
    const auto &id = state().selectedDepartmentId;
    if (!id)
        return -1;
    // The state keeps an id, so the choice is found again after a reload in another order.
    for (int i = 0; i < state().departments.size(); ++i) {
        if (state().departments[i].id() == *id)
            return i;
    }
    return -1;
}
