// The search of the full text: loads the index's shards beside the page on demand and
// searches them off the page's main thread.
