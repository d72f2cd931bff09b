/*
 * Hands the QML engine two factories, each building a fresh helper object for its singleton;
 * neither factory uses the engine arguments, so the helpers depend on no engine state.
 */
#include "state/view_types.h"

#include "state/filter_choices.h"
#include "state/post_card.h"

#include <QQmlEngine>

void registerSharedViewTypes()
{
    // One instance per engine, owned by it.
    qmlRegisterSingletonType<PostCardRules>("Velmora.Core", 1, 0, "Cards",
                                            [](QQmlEngine *, QJSEngine *) -> QObject * { return new PostCardRules; });
    qmlRegisterSingletonType<FilterChoices>("Velmora.Core", 1, 0, "FilterMenus",
                                            [](QQmlEngine *, QJSEngine *) -> QObject * { return new FilterChoices; });
}
