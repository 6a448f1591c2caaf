#pragma once

#include "loop_check.h"
#include "projects_window.h"

#include "bloc/estimate/estimate_bloc.h"
#include "bloc/estimate/estimate_document_lists.h"
#include "bloc/report/report_bloc.h"
#include "bloc/rework/rework_bloc.h"
#include "data/repository/material_repository.h"
#include "data/repository/setting_step_repository.h"
#include "data/repository/work_repository.h"
#include "domain/entities/setting_step_entity.h"
#include "ui/router/navigator.h"

#include <QTest>

// The real estimate holder that keeps every event it is sent and hands the export
// to the test: an export event is only recorded, and the test announces its result.
class RecordingEstimateBloc : public EstimateBloc {
public:
    using EstimateBloc::emitState;
    using EstimateBloc::EstimateBloc;

    // Kept in the order of arrival and not cleared here, so a count taken from it runs over the
    // whole test.
    QList<EstimateEvent> events;

    // Picks the events that hold exactly E, which must be one of the alternatives of
    // EstimateEvent. The result is a copy, so events that arrive later do not change it.
    template <typename E>
    QList<E> sent() const
    {
        QList<E> found;
        for (const EstimateEvent& e : events)
            if (const auto* typed = std::get_if<E>(&e))
                found << *typed;
        return found;
    }

protected:
    QCoro::Task<> onEvent(EstimateEvent event) override
    {
        // Recorded first, because the event is moved away when it is passed on.
        events << event;
        if (std::holds_alternative<EstimateGenerateEvent>(event))
            return nothing();
        return EstimateBloc::onEvent(std::move(event));
    }

private:
    // A coroutine that finishes at once, so the caller still gets a task it can await.
    static QCoro::Task<> nothing() { co_return; }
};

// Act and rework lists that answer only when the test says so.
struct FakeDocumentLists : EstimateDocumentLists {
    // One text per request, such as "acts 7 exec". No answer follows until the test emits
    // reportList, reworkList or listFailed.
    QStringList requests;
    void requestReports(qint64 projectId, bool isExec) override
    {
        requests << QStringLiteral("acts %1 %2").arg(projectId).arg(isExec ? "exec" : "client");
    }
    void requestReworks(qint64 projectId) override { requests << QStringLiteral("reworks %1").arg(projectId); }
};

// A projects window with the estimate holders over the test's database.
struct EstimateWindow : ProjectsWindow {
    std::shared_ptr<RecordingEstimateBloc> estimate;

    EstimateWindow()
    {
        DatabaseProvider* db = provider.get();
        estimate = makeStateHolder<RecordingEstimateBloc>(*db);
        // The factory keeps its own shared pointer and returns the same holder on each call, while
        // the lists below are made anew on each call.
        auto made = estimate;
        auto& locator = container->locator();
        locator.registerFactory<EstimateBloc>([made](ServiceLocator&) { return made; });
        locator.registerFactory<EstimateDocumentLists>([db](ServiceLocator&) {
            return std::make_shared<HolderEstimateDocumentLists>(
                makeStateHolder<ReportBloc>(*db, ReportBloc::ExportServices {}),
                makeStateHolder<ReworkBloc>(*db, ReworkBloc::ExportServices {}));
        });
        window->resize(480, 1400);
    }
    // Runs before the base class takes its members down, so work still going on in the holder
    // shows up as a failure here.
    ~EstimateWindow() override { EXPECT_TRUE(TestAwait::idle(estimate)); }

    qint64 projectWith(qint64 percent, qint64 percentMaterial)
    {
        const qint64 id = addProject(QStringLiteral("Flat"));
        ProjectRepository projects(*provider);
        ProjectEntity p = *TestAwait::await(projects.getProject(id));
        p.percent = percent;
        p.percentMaterial = percentMaterial;
        TestAwait::await(projects.updateProject(p));
        return id;
    }
    QString projectUuid(qint64 id) const { return TestAwait::await(ProjectRepository(*provider).getProject(id))->uuid; }
    RoomEntity room(qint64 id) const { return *TestAwait::await(RoomRepository(*provider).getRoom(id)); }

    // section is an index into builtInSectionUuids() and must lie within it, since the number and
    // the uuid are stored as a pair. Step 0 leaves the work without a stage. The returned entity
    // carries its new id, so a test can change and update it.
    WorkEntity addWork(qint64 roomId, const QString& title, double count, double price, qint64 step = 0,
        int section = 1, std::optional<double> priceExec = std::nullopt)
    {
        const RoomEntity r = room(roomId);
        WorkEntity w;
        w.room = roomId;
        w.roomUUID = r.uuid;
        w.projectUUID = r.projectUUID;
        w.title = title;
        w.type = 0;
        w.applicability = section;
        w.applicability_uuid = WorkEntity::builtInSectionUuids().at(section);
        w.measurement = 1;
        w.count = count;
        w.price = price;
        w.priceExec = priceExec;
        w.step = step;
        WorkRepository works(*provider);
        w.id = TestAwait::await(works.insertWork(w));
        return w;
    }
    // An empty unit makes the line show the name of the measurement instead.
    void addMaterial(qint64 roomId, const QString& title, double price, double count, const QString& unit = {})
    {
        const RoomEntity r = room(roomId);
        MaterialEntity m;
        m.room = roomId;
        m.project = r.project;
        m.title = title;
        m.price = price;
        m.count = count;
        m.measurement = 3;
        m.unit = unit;
        m.accountUUID = QString();
        MaterialRepository materials(*provider);
        TestAwait::await(materials.insertMaterial(m));
    }
    qint64 addStep(const QString& title)
    {
        SettingStepEntity s;
        s.title = title;
        SettingStepRepository steps(*provider);
        return TestAwait::await(steps.insertSettingStep(s));
    }
};
