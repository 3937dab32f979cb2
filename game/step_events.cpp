/*
 * Gathers a step's events in one shared list, appended in the order told and scanned from the
 * front by the queries.
 */
#include "step_events.h"

bool StepEvents::Has(StepEventKind kind) const {
    for (const StepEvent& e : *this) {
        if (e.kind == kind) return true;
    }
    return false;
}

bool StepEvents::HasRule(rules::EventKind kind) const {
    for (const StepEvent& e : *this) {
        // Events of other kinds carry a default rule, which must not count as a match.
        if (e.kind == StepEventKind::Rules && e.rule.kind == kind) return true;
    }
    return false;
}

bool StepEvents::StateChange(int32_t* from, int32_t* to) const {
    bool changed = false;
    for (const StepEvent& e : *this) {
        if (e.kind != StepEventKind::StateChanged) continue;
        // Changes 5 to 6, then 6 to 9, give 5 and 9; with none, both outputs stay unwritten.
        if (!changed) *from = e.a;
        *to = e.b;
        changed = true;
    }
    return changed;
}

StepEvents& CurrentStepEvents() {
    static StepEvents events;
    return events;
}

void TellStep(StepEventKind kind, int32_t a, int32_t b, int32_t c, int32_t d) {
    CurrentStepEvents().Add(StepEvent(kind, a, b, c, d));
}

void TellRules(const rules::Events& events) {
    for (const rules::Event& e : events) {
        // Once the list holds kMax events, Add drops further ones silently.
        CurrentStepEvents().Add(StepEvent(e));
    }
}
