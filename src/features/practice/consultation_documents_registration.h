#pragma once
// The documents the doctor hands the patient from an open consultation,
// which the quick-action hub opens: the sick-leave certificate and the visit
// summary through the messaging service. Called from practice_area.cpp.

namespace hc {

struct FeatureRegistries;

// The dialogs "SickLeaveDialog" and "WhatsAppVisitSummaryDialog".
void registerConsultationDocuments(const FeatureRegistries& registries);

}  // namespace hc
