import QtQuick
import Corvalen

// The column of a comment's open replies, holding what each reply reads from it.
Column {
    property CommentListModel listModel
}
