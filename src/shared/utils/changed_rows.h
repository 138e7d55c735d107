#pragma once

#include <QAbstractItemModel>

// After a list model's rows were replaced in place by rows of the same ids: dataChanged over
// the span from the first row that `differs` to the last, and nothing when none does, so views
// do not read again what has not changed. `differs(i)` compares row i old and new, so call this
// before the old rows go, and `commit` makes the new rows the model's before the signal.
template <typename Differs, typename Commit>
void replaceChangedRows(QAbstractItemModel &model, int rows, Differs differs, Commit commit)
{
    int first = -1;
    int last = -1;
    for (int i = 0; i < rows; ++i) {
        if (differs(i)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    commit();
    if (first >= 0)
        emit model.dataChanged(model.index(first, 0), model.index(last, 0));
}
